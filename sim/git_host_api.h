#pragma once
// The git host as the simulator plays it, in both API kinds, under the prefix
// "/git" (so the session's ApiHostGit is "<simulator>/git"). Repositories come
// from the data file's "gitHost" and are kept in memory:
//   {"user": U, "token": T,
//    "repos": {"settings-api": {"branches": {"NAME": "SHA"}, "tags": {"NAME": "SHA"},
//                               "annotatedTags": {"NAME": {"object": "TAG-SHA", "commit": "SHA"}},
//                               "clone": [{"name": "https", "href": "..."}]}}}
// Workspace API: /repositories/<ws>/<repo>[/refs/branches[/<b>]];
// owner API: /repos/<owner>/<repo>[/branches/<b> | /git/refs[/heads|tags/<n>] | /git/tags/<sha>].
// Answers: 200/404 existence, 201 creation, 204 removal; the owner API answers
// 422 for an unknown SHA, an existing reference and a missing one on removal.
// Any workspace or owner name is accepted; a wrong account gets 401.
#include <httplib.h>

#include "sim_state.h"

namespace sim {

void addGitHostApi(httplib::Server& server, SimState& state);

}  // namespace sim
