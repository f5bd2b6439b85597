#pragma once
// The platform's REST API (/api/v4/devops/...) as the simulator plays it.
#include <httplib.h>

#include "sim_state.h"

namespace sim {

void addRestApi(httplib::Server& server, SimState& state);

// Shared by every REST area: records the request and, when a fault is set for
// the path, answers with it ("401", "500", "garbage", "empty"); true when answered.
bool receiveRest(SimState& state, const httplib::Request& req, httplib::Response& res);

}  // namespace sim
