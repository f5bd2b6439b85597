#pragma once
// Issue branches on the git host: make sure a component's repository has the
// branch, creating it from the team's sprint branch (or a hotfix tag), and
// remove it for a fresh start.
#include <string>

#include "choosers/records.h"
#include "session/login_res.h"

namespace vorla {

// Makes sure `resultIssue` exists in `repo`; "init" removes it first. A missing
// branch is created from branchFrom, or from the current sprint branch of the
// microservice's group when that group is not the user's. The error text;
// empty when fine.
std::string checkIssueBranch(const std::string& actionDocker, const std::string& resultIssue,
                             const std::string& branchFrom, const std::string& repo,
                             const Istanza& ires, const LoginRes& loginRes);

// Removes the branch; one that did not exist counts as removed. The error
// text (a transport failure, or "<code> - <status line>" of a refusal); empty when fine.
std::string deleteBranch(const std::string& resultIssue, const std::string& repo, const LoginRes& loginRes);

}  // namespace vorla
