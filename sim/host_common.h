#pragma once
// What the issue tracker and the git host of the simulator share: routes
// matched on the raw request target (each segment decoded on its own, so an
// encoded "/" stays inside its segment), the request log, basic-auth checks
// and the faults of the data file's "hostFaults".
#include <httplib.h>

#include <string>
#include <vector>

#include "sim_state.h"

namespace sim {

// The raw path's segments after the prefix, each percent-decoded; e.g. for
// "/git/repos/o/a%2Fb" and prefix "git": {"repos", "o", "a/b"}.
std::vector<std::string> targetSegments(const httplib::Request& req, const std::string& prefix);

// Records the request (method, raw target, headers, body) and applies a fault
// set for "METHOD /raw/path" or "/raw/path":
//   {"status": N, "body": "..."}, "garbage", "empty", "drop" (the connection
//   closes mid-reply), or {"redirect": "URL"} (302 to URL). True when answered.
bool receiveHostRequest(SimState& state, const httplib::Request& req, httplib::Response& res);

// Whether the request carries basic auth for data[area]'s "user" and "token".
bool basicAuthMatches(const SimState& state, const std::string& area, const httplib::Request& req);

// The issue tracker (tracker_api.h) and the git host (git_host_api.h).
void addSourceControlHosts(httplib::Server& server, SimState& state);

void sendHostJson(httplib::Response& res, int status, const json& body);

}  // namespace sim
