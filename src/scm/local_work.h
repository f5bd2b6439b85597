#pragma once
// Work that exists only on this machine, kept when a folder is cleared for a
// fresh clone: uncommitted changes, untracked files, stashes, commits on no
// remote, and files that are in no working copy at all.
#include <string>

namespace vorla::scm {

// What of that kind the folder holds (a component folder, or a source folder);
// "" when nothing: an empty folder, a clean working copy that is on a remote,
// and the manifest files this program writes hold none.
std::string localWorkIn(const std::string& dir);

// Clears dir for a fresh clone: a folder holding local work is moved to
// ~/vorlasdk/.previous/<its parent's path under ~/vorlasdk>/<name>-<time>, with
// one line saying where; any other is removed. The error text, "" when done.
std::string clearFolder(const std::string& dir);

}  // namespace vorla::scm
