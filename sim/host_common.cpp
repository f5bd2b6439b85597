/*
 * Gives the tracker and the git host their common request handling. A handler calls
 * receiveHostRequest first and must stop when it returns true, since the response is then already
 * decided by a fault. Otherwise it can check the account, split the target and reply through
 * sendHostJson.
 */
#include "host_common.h"

#include "git_host_api.h"
#include "tracker_api.h"

namespace sim {

std::vector<std::string> targetSegments(const httplib::Request& req, const std::string& prefix) {
  std::string path = req.target.substr(0, req.target.find('?'));
  std::vector<std::string> segments;
  size_t start = 1;
  // Starts past the leading slash. The bound includes path.size(), so a trailing slash yields an
  // empty last segment: "/git/a/" becomes {"a", ""} after the prefix is dropped.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    // Decoding after the split keeps "%2F" from acting as a separator; the false leaves "+" as it
    // is.
    segments.push_back(httplib::detail::decode_url(path.substr(start, end - start), false));
    start = end + 1;
  }
  if (!segments.empty() && segments.front() == prefix) segments.erase(segments.begin());
  return segments;
}

bool receiveHostRequest(SimState& state, const httplib::Request& req, httplib::Response& res) {
  json headers = json::object();
  // httplib adds the REMOTE_ and LOCAL_ entries itself, so they are left out of what the client
  // sent.
  for (const auto& [name, value] : req.headers)
    if (name.rfind("REMOTE_", 0) != 0 && name.rfind("LOCAL_", 0) != 0) headers[name] = value;
  state.recordHttp({{"method", req.method}, {"target", req.target}, {"path", req.path}, {"headers", headers},
                    {"body", req.body}});

  const std::string rawPath = req.target.substr(0, req.target.find('?'));
  const json faults = state.get("hostFaults", json::object());
  json fault;
  // A fault set for the method and path wins over one for the path alone. Keys are compared
  // undecoded and without the query.
  if (faults.contains(req.method + " " + rawPath)) fault = faults[req.method + " " + rawPath];
  else if (faults.contains(rawPath)) fault = faults[rawPath];
  else return false;

  if (fault == "garbage") res.set_content("<html>not json{", "application/json");
  else if (fault == "empty") res.set_content("", "application/json");
  else if (fault == "drop")
    res.set_content_provider(100, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
  else if (fault.is_object() && fault.contains("redirect")) res.set_redirect(fault["redirect"].get<std::string>());
  else if (fault.is_object()) {
    res.status = fault.value("status", 500);
    res.set_content(fault.value("body", std::string("simulated failure")), "application/json");
  }
  return true;
}

bool basicAuthMatches(const SimState& state, const std::string& area, const httplib::Request& req) {
  const json account = state.get(area, json::object());
  auto expected = httplib::make_basic_authentication_header(account.value("user", ""), account.value("token", ""));
  return req.get_header_value("Authorization") == expected.second;
}

void addSourceControlHosts(httplib::Server& server, SimState& state) {
  addTrackerApi(server, state);
  addGitHostApi(server, state);
}

void sendHostJson(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

}  // namespace sim
