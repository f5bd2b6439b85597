#pragma once
// The issue tracker and git host of the simulator for the source-control
// tests: a small data set, a session that points at them, and the requests
// they recorded.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "session/login_res.h"
#include "support/sim_process.h"

namespace vorla::test {

// Tracker (account anna@vorla.it / atl-secret-7, issue ABC-12) and git host
// (account anna-git / git-secret-9, repository settings-api with branches
// SPRINT-10, SHOP-10, HOT, ABC-12-old; tag v1.0 and annotated tag v2.0),
// plus the devops data of the group "shop".
nlohmann::json scmData();

// scmData plus the devops side of the developer command: one session token,
// the microservice mssettings whose one component dkapi is the repository
// settings-api, and the environment INT with no variables.
nlohmann::json developerPlatformData();

// A session of the group "core" whose tracker and git host are the simulator's
// HTTPS listener, with the given git-host kind.
LoginRes scmSession(const SimProcess& sim, const std::string& typeGit);

// The developer command's session against the loopback sshd: scmSession with
// Bitbucket, git over SSH to 127.0.0.1, stage stg01, team KEEPUP, sprint branch
// SPRINT-10 and the one tenant CORE.
LoginRes developerGitSession(const SimProcess& sim);

// The tracker and git-host requests recorded (those with a raw target), oldest first.
std::vector<nlohmann::json> hostRequests(const SimProcess& sim);

}  // namespace vorla::test
