#include "scm/git_command.h"

#include <filesystem>

#include "platform/child_process.h"
#include "scm/git_transport.h"

namespace vorla::scm {
namespace fs = std::filesystem;

GitRun runGitOn(const std::string& dir, std::vector<std::string> args, const std::string& sshCommand) {
  GitRun run;
  const std::string git = platform::findExecutable("git");
  if (git.empty()) {
    run.error = "git is not installed (not found in PATH)";
    return run;
  }
  std::error_code ec;
  const fs::path copy = fs::absolute(dir, ec).lexically_normal();
  const fs::path tree = copy.has_filename() ? copy : copy.parent_path();
  args.insert(args.begin(), git);
  platform::ChildSpec spec;
  spec.argv = std::move(args);
  spec.cwd = dir;
  spec.envAdd = {{"GIT_DIR", (tree / ".git").string()},
                 {"GIT_WORK_TREE", tree.string()},
                 {"GIT_CEILING_DIRECTORIES", tree.parent_path().string()},
                 {"GIT_SSH_COMMAND", sshCommand.empty() ? sshCommandFor("") : sshCommand},
                 {"GIT_TERMINAL_PROMPT", "0"}};
  auto result = platform::runChild(spec);
  run.output = result.output;
  run.started = result.started;
  if (!result.started) run.error = result.error;
  else if (result.exitCode != 0) run.error = "exit status " + std::to_string(result.exitCode);
  run.ok = run.error.empty();
  return run;
}

std::string firstLine(const std::string& output) {
  std::string line = output.substr(0, output.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace vorla::scm
