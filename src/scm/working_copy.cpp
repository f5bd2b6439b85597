#include "scm/working_copy.h"

#include <filesystem>

#include "util/sanitize.h"
#include "scm/git_command.h"

namespace vorla::scm {
namespace fs = std::filesystem;

CopyCheck checkWorkingCopy(const std::string& src, const std::string& issueBranch) {
  using State = CopyCheck::State;
  const std::string shown = util::shownLine(src);
  std::error_code ec;
  if (!fs::exists(fs::path(src) / ".git", ec))
    return {State::NotOwn, shown + " is no working copy of its own: it is cloned instead of refreshed"};
  if (!runGitOn(src, {"rev-parse", "--git-dir"}).ok)
    return {State::Unusable, shown + " holds a damaged repository: it is not refreshed"};
  if (!runGitOn(src, {"rev-parse", "-q", "--verify", "HEAD^{commit}"}).ok)
    return {State::Unusable, shown + " holds no commit (an interrupted clone?): it is not refreshed"};
  const GitRun head = runGitOn(src, {"symbolic-ref", "-q", "--short", "HEAD"});
  const std::string branch = head.ok ? firstLine(head.output) : std::string();
  if (branch != issueBranch)
    return {State::Unusable, shown + " is on " + (branch.empty() ? "no branch" : util::shownLine(branch)) +
                                 ", not on the issue branch " + util::shownLine(issueBranch) +
                                 ": it is not refreshed"};
  return {State::Usable, ""};
}

}  // namespace vorla::scm
