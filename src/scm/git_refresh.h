#pragma once
// Refreshing an existing working copy with the git executable: stash local
// changes, fetch, merge the remote branch, re-apply the stash. Each prints its
// own lines; git runs with `dir` as its working directory (the program's own
// stays put) and is found in PATH's absolute directories, never in the copy.
#include <string>

namespace vorla {

void GitStash(const std::string& dir);
void GitFetch(const std::string& dir);
// Ends the process with status 0 after a failed merge (the stash stays unapplied).
void GitMerge(const std::string& dir, const std::string& branchToMerge);
// Applies only the entry that GitStash made for `dir` in this run.
void GitStashApply(const std::string& dir);

}  // namespace vorla
