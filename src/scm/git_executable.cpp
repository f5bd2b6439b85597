// Clone and pull through the git executable over OpenSSH (RSA keys).
#include "platform/child_process.h"
#include "scm/git_command.h"
#include "scm/git_transport.h"
#include "scm/known_hosts.h"

namespace vorla::scm {
namespace {

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

platform::ChildResult runGit(std::vector<std::string> args, const std::string& cwd, const std::string& keyPath,
                             const std::function<void(int)>& started = {}) {
  platform::ChildResult missing;
  const std::string git = platform::findExecutable("git");
  if (git.empty()) {
    missing.error = "git is not installed (not found in PATH)";
    return missing;
  }
  args.insert(args.begin(), git);
  platform::ChildSpec spec;
  spec.argv = std::move(args);
  spec.cwd = cwd;
  spec.envAdd = {{"GIT_SSH_COMMAND", sshCommandFor(keyPath)}, {"GIT_TERMINAL_PROMPT", "0"}, {"LC_ALL", "C"}};
  spec.onStarted = started;
  return platform::runChild(spec);
}

std::string failureOf(const platform::ChildResult& result) {
  if (!result.started) return result.error;
  return result.exitCode == 0 ? std::string() : trimmed(result.output);
}

// ssh reads an -o value as a configuration line: quoted, with "%" doubled so
// that it is not taken for a token.
std::string sshOptionPath(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  return quoted + "\"";
}

}  // namespace

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

SshTimeouts& sshTimeouts() {
  static SshTimeouts timeouts;
  return timeouts;
}

std::string sshCommandFor(const std::string& keyPath) {
  const SshTimeouts& t = sshTimeouts();
  std::string command = "ssh";
  if (!keyPath.empty())
    command += " " + shellQuote("-oIdentityFile=" + sshOptionPath(keyPath)) + " -o IdentitiesOnly=yes";
  return command + " -o BatchMode=yes -o StrictHostKeyChecking=yes " +
         shellQuote("-oUserKnownHostsFile=" + sshOptionPath(knownHostsPath())) + " -o GlobalKnownHostsFile=/dev/null" +
         " -o ConnectTimeout=" + std::to_string(t.connect.count()) +
         " -o ServerAliveInterval=" + std::to_string(t.aliveInterval.count()) +
         " -o ServerAliveCountMax=" + std::to_string(t.aliveCountMax);
}

std::string cloneWithExecutable(const CloneRequest& request) {
  auto result = runGit({"clone", "--branch", request.branch, "--", request.url, request.dir}, "", request.keyPath,
                       request.childStarted);
  std::string error = failureOf(result);
  if (error.empty()) return {};
  if (error.find("already exists and is not an empty directory") != std::string::npos)
    return "repo was already cloned" + error;
  return "clone git repo error:" + error;
}

std::string pullWithExecutable(const std::string& workdir, const std::string& keyPath) {
  // No branch named: the checked-out branch follows its own upstream, never
  // the remote's default. Only workdir's own repository is pulled into.
  const GitRun run = runGitOn(workdir, {"pull", "--no-rebase", "--ff-only"}, sshCommandFor(keyPath));
  if (!run.started) return run.error;
  return run.ok ? std::string() : trimmed(run.output);
}

}  // namespace vorla::scm
