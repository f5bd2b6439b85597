/*
 * Answers the tracker's GET requests from the simulator's state, which is read anew for each
 * request. One handler takes the paths under /rest/, lets the shared host step go first, checks
 * the account, and only then picks an answer by the path's segments.
 */
#include "tracker_api.h"

#include "host_common.h"

namespace sim {
namespace {

void answerIssue(const SimState& state, const std::string& key, httplib::Response& res) {
  const json issues = state.get("tracker", json::object()).value("issues", json::object());
  if (!issues.contains(key)) {
    return sendHostJson(res, 404, {{"errorMessages", {"Issue does not exist or you do not have permission to see it."}},
                                   {"errors", json::object()}});
  }
  // The contains check above must come first: operator[] on a const json object inserts nothing,
  // and a missing key is undefined behaviour.
  const json& issue = issues[key];
  json fields{{"summary", issue.value("summary", "")}, {"assignee", nullptr}};
  if (issue.contains("assignee")) fields["assignee"] = {{"displayName", issue["assignee"]}};
  sendHostJson(res, 200, {{"id", issue.value("id", "")}, {"key", key}, {"fields", fields}});
}

void answerDevStatus(const SimState& state, const std::string& issueId, httplib::Response& res) {
  const json details = state.get("tracker", json::object()).value("devStatus", json::object());
  sendHostJson(res, 200, details.value(issueId, json{{"errors", json::array()}, {"detail", json::array()}}));
}

}  // namespace

void addTrackerApi(httplib::Server& server, SimState& state) {
  // The handler keeps a reference to state, so state must outlive the server.
  server.Get(R"(/rest/.*)", [&state](const httplib::Request& req, httplib::Response& res) {
    if (receiveHostRequest(state, req, res)) return;
    if (!basicAuthMatches(state, "tracker", req)) {
      res.status = 401;
      return res.set_content("Unauthorized", "text/plain");
    }
    // /rest/api/latest/issue/ABC-12 gives api, latest, issue, ABC-12. Each condition tests the
    // size first, so that no index runs past the end.
    auto s = targetSegments(req, "rest");
    if (s.size() == 4 && s[0] == "api" && s[1] == "latest" && s[2] == "issue") return answerIssue(state, s[3], res);
    if (s.size() == 4 && s[0] == "dev-status" && s[2] == "issue" && s[3] == "details")
      return answerDevStatus(state, req.get_param_value("issueId"), res);
    sendHostJson(res, 404, {{"errorMessages", {"Not found"}}});
  });
}

}  // namespace sim
