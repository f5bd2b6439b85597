/*
 * Builds and runs git children whose repository is fixed by the caller. gitChild finds the
 * executable, withholds the redirecting variables and sets the SSH command; runGitOn adds the
 * folder and the variables that tie git to it, then turns the child's result into a GitRun.
 */
#include "scm/git_command.h"

#include <algorithm>
#include <filesystem>

#include "scm/git_transport.h"
#include "util/strings.h"

namespace vorla::scm {
namespace fs = std::filesystem;

bool clearedForGit(std::string_view name) {
  static constexpr std::string_view kCleared[] = {
      "GIT_DIR", "GIT_WORK_TREE", "GIT_COMMON_DIR", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY",
      "GIT_ALTERNATE_OBJECT_DIRECTORIES", "GIT_NAMESPACE", "GIT_IMPLICIT_WORK_TREE", "GIT_PREFIX",
      "GIT_CEILING_DIRECTORIES", "GIT_DISCOVERY_ACROSS_FILESYSTEM", "GIT_SHALLOW_FILE", "GIT_GRAFT_FILE",
      "GIT_REPLACE_REF_BASE", "GIT_NO_REPLACE_OBJECTS", "GIT_QUARANTINE_PATH", "GIT_CONFIG",
      "GIT_CONFIG_PARAMETERS", "GIT_CONFIG_COUNT", "GIT_SSH", "GIT_SSH_COMMAND", "GIT_SSH_VARIANT",
      "GIT_ASKPASS", "GIT_PROXY_COMMAND", "GIT_EXEC_PATH", "GIT_TEMPLATE_DIR", "GIT_ATTR_SOURCE",
  };
  static constexpr std::string_view kClearedPrefixes[] = {"GIT_CONFIG_KEY_", "GIT_CONFIG_VALUE_"};
  // The upper-cased name is compared with the whole names first and then with the prefixes:
  // "git_dir" matches the list, "GIT_CONFIG_KEY_0" a prefix, while "GIT_CONFIG_GLOBAL" matches
  // neither.
  const std::string upper = util::upperAscii(std::string(name));
  return std::find(std::begin(kCleared), std::end(kCleared), upper) != std::end(kCleared) ||
         std::any_of(std::begin(kClearedPrefixes), std::end(kClearedPrefixes),
                     [&](std::string_view prefix) { return upper.rfind(prefix, 0) == 0; });
}

std::optional<platform::ChildSpec> gitChild(std::vector<std::string> args, const std::string& sshCommand) {
  const std::string git = platform::findExecutable("git");
  if (git.empty()) return std::nullopt;
  args.insert(args.begin(), git);
  platform::ChildSpec spec;
  spec.argv = std::move(args);
  spec.withhold = clearedForGit;
  // An empty command still gets the strict SSH options, only without an identity file.
  spec.envAdd = {{"GIT_SSH_COMMAND", sshCommand.empty() ? sshCommandFor("") : sshCommand},
                 {"GIT_TERMINAL_PROMPT", "0"}};
  return spec;
}

GitRun runGitOn(const std::string& dir, std::vector<std::string> args, const std::string& sshCommand) {
  GitRun run;
  auto spec = gitChild(std::move(args), sshCommand);
  if (!spec) {
    run.error = kGitMissing;
    return run;
  }
  std::error_code ec;
  const fs::path copy = fs::absolute(dir, ec).lexically_normal();
  // A trailing slash leaves the normalized path without a file name: "/a/b/" becomes "/a/b" here.
  // Otherwise parent_path() below would give the tree itself as the ceiling, not the folder above
  // it.
  const fs::path tree = copy.has_filename() ? copy : copy.parent_path();
  spec->cwd = dir;
  // GIT_DIR and the other two are among the names withheld from the user's environment; these are
  // the program's own values for them.
  spec->envAdd.insert(spec->envAdd.begin(), {{"GIT_DIR", (tree / ".git").string()},
                                             {"GIT_WORK_TREE", tree.string()},
                                             {"GIT_CEILING_DIRECTORIES", tree.parent_path().string()}});
  auto result = platform::runChild(*spec);
  run.output = result.output;
  run.started = result.started;
  if (!result.started) run.error = result.error;
  else if (result.exitCode != 0) run.error = "exit status " + std::to_string(result.exitCode);
  // Success is read from the error text, so each failure above must set one; a nonzero exit leaves
  // git's own words in `output`.
  run.ok = run.error.empty();
  return run;
}

std::string firstLine(const std::string& output) {
  std::string line = output.substr(0, output.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace vorla::scm
