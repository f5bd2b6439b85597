#pragma once
// The review command: from an issue to the repositories that hold branches for it.
#include <string>
#include <vector>

#include "choosers/answers.h"
#include "scm/repo_list.h"
#include "session/login_res.h"

namespace vorla {

struct AffectedRepos {
  std::vector<RepoListStruct> repos;  // one entry per branch of the issue, in the tracker's order
  std::string summary;
  std::string assignee;  // the assignee's display name
};

// Asks the tracker for the issue and its development status and the git host
// for each branch's repository. Every failure ends the process (status 0,
// after "Bye").
AffectedRepos showAffectedRepos(const LoginRes& loginRes, const std::string& issue);

// Asks for the issue, prints its summary and lets the user pick one of the
// affected repositories; ends the process with status 9. Questions answered
// by name are not asked; a repository given by name must be one of the
// issue's, even when it has only one.
void Review(LoginRes loginRes, choosers::Answers* answers = nullptr);

}  // namespace vorla
