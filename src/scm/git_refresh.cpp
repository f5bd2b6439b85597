#include "scm/git_refresh.h"

#include <map>
#include <vector>

#include "console/colors.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"
#include "console/spinner.h"
#include "platform/child_process.h"

namespace vorla {
namespace {

struct GitRun {
  bool ok = false;
  bool started = false;  // false: git did not run at all (missing, unusable folder)
  std::string output;    // combined output of git
  std::string error;     // why it failed, empty when it succeeded
};

GitRun runGitIn(const std::string& dir, std::vector<std::string> args, bool withSpinner = false) {
  GitRun run;
  const std::string git = platform::findExecutable("git");
  if (git.empty()) {
    run.error = "git is not installed (not found in PATH)";
    return run;
  }
  args.insert(args.begin(), git);
  platform::ChildSpec spec;
  spec.argv = std::move(args);
  spec.cwd = dir;
  spec.envAdd = {{"GIT_TERMINAL_PROMPT", "0"}};
  console::Spinner spinner;
  if (withSpinner) spinner.start();
  auto result = platform::runChild(spec);
  spinner.stop();
  run.output = result.output;
  run.started = result.started;
  if (!result.started) run.error = result.error;
  else if (result.exitCode != 0) run.error = "exit status " + std::to_string(result.exitCode);
  run.ok = run.error.empty();
  return run;
}

// The stash entries this run made, by folder.
std::map<std::string, std::string>& stashesMade() {
  static std::map<std::string, std::string> made;
  return made;
}

std::string stashTip(const std::string& dir) {
  GitRun tip = runGitIn(dir, {"rev-parse", "-q", "--verify", "refs/stash"});
  return tip.ok ? tip.output : std::string();
}

void printFailure(const std::string& error) {
  io::out() << util::shownText(error) << "\n" << console::taskError() << "\n" << std::flush;
}

}  // namespace

void GitStash(const std::string& dir) {
  stashesMade().erase(dir);
  const std::string before = stashTip(dir);
  GitRun run = runGitIn(dir, {"stash", "--include-untracked"});
  if (!run.started) return printFailure(run.error);
  io::out() << " + " << util::shownText(run.output) << std::flush;
  const std::string after = run.ok ? stashTip(dir) : std::string();
  if (!after.empty() && after != before) stashesMade()[dir] = after.substr(0, after.find('\n'));
}

void GitFetch(const std::string& dir) {
  GitRun run = runGitIn(dir, {"fetch"}, true);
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
    exitProcess(0);
  }
}

void GitStashApply(const std::string& dir) {
  auto made = stashesMade().find(dir);
  if (made == stashesMade().end()) {
    io::out() << " + nothing stashed to apply\n" << std::flush;
    return;
  }
  const std::string entry = made->second;
  stashesMade().erase(made);
  GitRun run = runGitIn(dir, {"stash", "apply", entry});
  if (!run.started) return printFailure(run.error);
  io::out() << " + " << util::shownText(run.output) << std::flush;
}

}  // namespace vorla
