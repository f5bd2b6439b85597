#pragma once
// The issue tracker as the simulator plays it, from the data file's "tracker":
//   {"user": U, "token": T,
//    "issues": {"ABC-12": {"id": "10012", "summary": S, "assignee": NAME}},
//    "devStatus": {"10012": {"errors": [], "detail": [...]}}}
// GET /rest/api/latest/issue/<key>: the issue (404 with an error list when
// unknown); GET /rest/dev-status/latest/issue/details?issueId=<id>: the
// development status (no detail when none is given). Wrong account: 401.
#include <httplib.h>

#include "sim_state.h"

namespace sim {

void addTrackerApi(httplib::Server& server, SimState& state);

}  // namespace sim
