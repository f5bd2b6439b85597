/*
 * Finds out whether a folder holds work that clearing would lose, then removes or moves it.
 * localWorkIn puts the question to git through copyWork, for the folder itself or for working
 * copies one level below, and judges loose entries with emptyTree and writtenByUs. Its text is
 * both the reason shown to the user and the switch in clearFolder: empty means deletion, so a
 * doubt such as a copy git cannot read has to give a non-empty text.
 */
#include "scm/local_work.h"

#include <ctime>
#include <filesystem>
#include <sstream>

#include "console/io.h"
#include "util/sanitize.h"
#include "platform/process_info.h"
#include "scm/git_clone.h"
#include "scm/git_command.h"

namespace vorla::scm {
namespace fs = std::filesystem;
namespace {

// Written into every working copy by the manifest step, untracked.
constexpr const char* kEditorSettings = ".vscode/settings.json";

std::string copyWork(const fs::path& copy) {
  const std::string dir = copy.string();
  const GitRun status = runGitOn(dir, {"status", "--porcelain", "--untracked-files=all"});
  if (!status.ok) return "a working copy git cannot read";
  std::istringstream lines(status.output);
  for (std::string line; std::getline(lines, line);)
    if (line != "?? " + std::string(kEditorSettings)) return "uncommitted changes or untracked files";
  // git keeps the newest stash at refs/stash, so a name that resolves means there is at least one.
  if (runGitOn(dir, {"rev-parse", "-q", "--verify", "refs/stash"}).ok) return "stashes";
  std::vector<std::string> unpushed = {"rev-list", "-n", "1", "--branches", "--tags"};
  // HEAD covers a detached checkout, whose commits may be on no branch. Before the first commit it
  // does not resolve, and naming it would make rev-list fail. It must be added before "--not",
  // which turns everything after it into exclusions.
  if (runGitOn(dir, {"rev-parse", "-q", "--verify", "HEAD^{commit}"}).ok) unpushed.push_back("HEAD");
  unpushed.insert(unpushed.end(), {"--not", "--remotes"});
  const GitRun local = runGitOn(dir, unpushed);
  if (!local.ok) return "a working copy git cannot read";
  if (!local.output.empty()) return "commits on no remote";
  return "";
}

// True when the tree consists of nothing but real folders. Links count as content and are not
// followed, and a read error gives false, so the folder is kept.
bool emptyTree(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_symlink(ec) || !it->is_directory(ec) || !emptyTree(it->path())) return false;
  }
  return !ec;
}

// The manifest and editor settings are written again by every run.
bool writtenByUs(const fs::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  std::error_code ec;
  if (name == "okteto.yml") return entry.is_regular_file(ec);
  // A real .vscode folder passes when it is empty or holds only settings.json.
  if (name != ".vscode" || entry.is_symlink(ec) || !entry.is_directory(ec)) return false;
  for (const auto& inner : fs::directory_iterator(entry.path(), ec))
    if (inner.path().filename() != "settings.json") return false;
  return !ec;
}

std::string stamp() {
  const auto local = platform::localClock(std::time(nullptr)).fields;
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

std::string localWorkIn(const std::string& dir) {
  std::error_code ec;
  const fs::path folder(dir);
  if (!fs::exists(folder, ec)) return "";
  if (fs::exists(folder / ".git", ec)) return copyWork(folder);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    const bool isDir = !it->is_symlink(typeError) && it->is_directory(typeError);
    // Only this level is searched for working copies: one deeper down makes its parent a non-empty
    // tree, reported as files in no working copy.
    if (isDir && fs::exists(it->path() / ".git", typeError)) {
      if (std::string work = copyWork(it->path()); !work.empty()) return work;
    } else if (!(isDir && emptyTree(it->path())) && !writtenByUs(*it)) {
      return "files that are in no working copy";
    }
  }
  return ec ? "a folder that cannot be read" : "";
}

std::string clearFolder(const std::string& dir) {
  std::error_code ec;
  const std::string work = localWorkIn(dir);
  if (work.empty()) {
    fs::remove_all(dir, ec);
    return ec ? "remove " + dir + ": " + ec.message() : "";
  }
  // Both paths are resolved alike because lexically_relative compares text only; a link in just
  // one of them would spoil the result.
  const fs::path root = fs::weakly_canonical(workingRoot(), ec);
  const fs::path from = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  fs::path place = root / ".previous";
  // For <root>/team/api the parent gives "team", so the folder goes to .previous/team/api-<time>.
  // A folder outside the root goes directly under .previous.
  if (const fs::path under = from.parent_path().lexically_relative(root); !under.empty() && *under.begin() != "..")
    place /= under;
  fs::create_directories(place, ec);
  if (ec) return "mkdir " + place.string() + ": " + ec.message();
  fs::path target = place / (from.filename().string() + "-" + stamp());
  // Two clears within one second share a stamp; the later one gets "-2", then "-3", until the name
  // is free.
  for (int n = 2; fs::exists(target, ec); ++n)
    target = place / (from.filename().string() + "-" + stamp() + "-" + std::to_string(n));
  // If the move fails, the error is returned and the folder is not deleted.
  fs::rename(from, target, ec);
  if (ec) return "move " + dir + " to " + target.string() + ": " + ec.message();
  io::out() << "Local work in " << util::shownLine(dir) << " (" << work << ") is kept in "
            << util::shownLine(target.string()) << "\n" << std::flush;
  return "";
}

}  // namespace vorla::scm
