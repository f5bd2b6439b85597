#pragma once
// The issue tracker's issue check: turns an issue key into the issue branch
// name "<key>-<cleaned login>-<summary with every character that is not an
// ASCII letter, digit or "_" replaced by one "-">".
#include <string>

#include "util/result.h"
#include "session/login_res.h"

namespace vorla {

// The summary part of the branch name: one "-" per code point that is not
// [A-Za-z0-9_], and one "-" per byte that is not valid UTF-8.
std::string branchSafeSummary(const std::string& summary);

// The issue branch name, or the error text: the transport's, the decoder's, or
// "Issue <key> not found".
util::Result<std::string> checkIssue(const std::string& resultIssue, const std::string& userLogin,
                                    const LoginRes& loginRes);

// Like checkIssue, but ends the process (status 0, after "Bye") when the issue
// cannot be read or does not exist.
std::string CheckIssue(const std::string& resultIssue, const std::string& userLogin, const LoginRes& loginRes);

}  // namespace vorla
