/*
 * Runs git as a child process for each step of a refresh and prints what it yields. A map from
 * folder to stash commit, kept for the life of the process, links the steps: stashing fills it,
 * applying uses the entry up, and a failed merge reads it to tell the user how to get the work
 * back. The folder string is the key, so each step needs the same spelling of it.
 */
#include "scm/git_refresh.h"

#include <map>
#include <vector>

#include "console/colors.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"
#include "console/spinner.h"
#include "scm/git_command.h"
#include "scm/git_transport.h"
#include "scm/ssh_key.h"

namespace vorla {
namespace {

using scm::GitRun;

GitRun runGitIn(const std::string& dir, std::vector<std::string> args, bool withSpinner = false,
                const std::string& sshCommand = "") {
  console::Spinner spinner;
  if (withSpinner) spinner.start();
  GitRun run = scm::runGitOn(dir, std::move(args), sshCommand);
  spinner.stop();
  return run;
}

// The stash entries this run made, by folder.
std::map<std::string, std::string>& stashesMade() {
  static std::map<std::string, std::string> made;
  return made;
}

std::string stashTip(const std::string& dir) {
  // A missing refs/stash makes this fail quietly, which reads as an empty tip.
  GitRun tip = runGitIn(dir, {"rev-parse", "-q", "--verify", "refs/stash"});
  return tip.ok ? scm::firstLine(tip.output) : std::string();
}

void printFailure(const std::string& error) {
  io::out() << util::shownText(error) << "\n" << console::taskError() << "\n" << std::flush;
}

}  // namespace

void GitStash(const std::string& dir) {
  // Forgets an earlier entry, so that a stash that saves nothing now cannot lead to the old one
  // being applied.
  stashesMade().erase(dir);
  const std::string before = stashTip(dir);
  GitRun run = runGitIn(dir, {"stash", "--include-untracked"});
  if (!run.started) return printFailure(run.error);
  io::out() << " + " << util::shownText(run.output) << std::flush;
  const std::string after = run.ok ? stashTip(dir) : std::string();
  // git stash also succeeds with nothing to save, so only a changed tip proves a new entry: the
  // same commit before and after records nothing.
  if (!after.empty() && after != before) stashesMade()[dir] = after;
}

void GitFetch(const std::string& dir, const std::string& keyFile) {
  const std::string ssh = scm::sshCommandFor(keyFile.empty() ? std::string() : scm::keyFilePath(keyFile));
  GitRun run = runGitIn(dir, {"fetch"}, true, ssh);
  if (!run.ok) {
    if (!run.output.empty()) io::out() << util::shownText(run.output);
    printFailure(run.error);
  }
}

void GitMerge(const std::string& dir, const std::string& branchToMerge) {
  GitRun run = runGitIn(dir, {"merge", "origin/" + branchToMerge}, true);
  if (run.started) io::out() << " + " << util::shownText(run.output) << std::flush;
  if (!run.ok) {
    printFailure(run.error);
    // The map ends with the process, so the commit has to be printed before the exit.
    if (auto made = stashesMade().find(dir); made != stashesMade().end())
      io::out() << "Your local changes stay in the stash of " << util::shownLine(dir)
                << "; once the merge is settled (or after git merge --abort) bring them back with: git stash apply "
                << made->second << "\n" << std::flush;
    exitProcess(0);
  }
}

void GitStashApply(const std::string& dir) {
  auto made = stashesMade().find(dir);
  if (made == stashesMade().end()) {
    io::out() << " + nothing stashed to apply\n" << std::flush;
    return;
  }
  // Copied first, because erasing invalidates made. The commit id names the entry even if newer
  // stashes shift its position, and apply leaves it in git's stash list.
  const std::string entry = made->second;
  stashesMade().erase(made);
  GitRun run = runGitIn(dir, {"stash", "apply", entry});
  if (!run.started) return printFailure(run.error);
  io::out() << " + " << util::shownText(run.output) << std::flush;
}

}  // namespace vorla
