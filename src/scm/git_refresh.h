#pragma once
// Refreshing an existing working copy with the git executable: stash local
// changes, fetch, merge the remote branch, re-apply the stash. Each prints its
// own lines; git runs with `dir` as its working directory (the program's own
// stays put), is found in PATH's absolute directories, never in the copy, and
// acts on dir's own repository only (see scm/git_command.h): callers check
// the folder first with checkWorkingCopy (scm/working_copy.h).
#include <string>

namespace vorla {

void GitStash(const std::string& dir);
// Over SSH as the clone does: the chosen key file (inside ~/.ssh; "" for
// none), batch mode, the user's known_hosts only, the time-outs.
void GitFetch(const std::string& dir, const std::string& keyFile);
// Ends the process with status 0 after a failed merge; the stash stays
// unapplied and one line says where the work is and how to bring it back.
void GitMerge(const std::string& dir, const std::string& branchToMerge);
// Applies only the entry that GitStash made for `dir` in this run.
void GitStashApply(const std::string& dir);

}  // namespace vorla
