#pragma once
// Whether a component's source folder may be refreshed: only a working copy
// of its own (its own .git, never a repository above it) that has a commit
// and is on the issue branch. Anything else is never merged into.
#include <string>

namespace vorla::scm {

struct CopyCheck {
  enum class State { Usable, NotOwn, Unusable };
  State state = State::NotOwn;
  std::string why;  // one line for the user when not Usable
};

CopyCheck checkWorkingCopy(const std::string& src, const std::string& issueBranch);

}  // namespace vorla::scm
