#pragma once
// A git repository of a component or of an issue: the component or repository
// name, the repository on the git host, and whether it is worked with git.
#include <string>

namespace vorla {

struct RepoListStruct {
  std::string Nome;   // component (docker) name, or the repository's display name
  std::string Repo;   // repository name on the git host
  std::string SwGit;  // "1": a git repository
};

}  // namespace vorla
