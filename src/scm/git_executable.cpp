// Clone and pull through the git executable over OpenSSH (RSA keys).
#include <memory>

#include "platform/child_process.h"
#include "scm/git_command.h"
#include "scm/git_progress_report.h"
#include "scm/git_transport.h"
#include "scm/known_hosts.h"

namespace vorla::scm {
namespace {

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// Both callbacks are optional. The key reaches git only through the SSH command, and a missing git
// comes back as a result that was not started, so callers have one failure path.
platform::ChildResult runGit(std::vector<std::string> args, const std::string& cwd, const std::string& keyPath,
                             const std::function<void(int)>& started = {},
                             const std::function<void(std::string_view)>& output = {}) {
  auto spec = gitChild(std::move(args), sshCommandFor(keyPath));
  if (!spec) {
    platform::ChildResult missing;
    missing.error = kGitMissing;
    return missing;
  }
  spec->cwd = cwd;
  spec->envAdd.push_back({"LC_ALL", "C"});  // the reports read in English
  spec->onStarted = started;
  spec->onOutput = output;
  return platform::runChild(*spec);
}

// git's reports as they are drawn, to the request's sinks.
std::function<void(std::string_view)> progressReader(const CloneRequest& request) {
  // std::function may be copied, so the line buffer is shared between copies. `request` is held by
  // reference and must outlive the run.
  auto lines = std::make_shared<DrawnLines>();
  std::uint64_t bytes = 0;
  return [lines, bytes, &request](std::string_view piece) mutable {
    lines->add(piece, [&](std::string_view line) {
      const auto report = parseGitProgress(line);
      if (!report) return;
      if (report->phase == GitProgressReport::Phase::resolving) {
        if (request.showDeltas) request.showDeltas(report->done, report->total);
        return;
      }
      // A report without a byte count repeats the last known one, so the figure shown does not
      // fall back to zero.
      bytes = report->bytes.value_or(bytes);
      if (request.showTransfer) request.showTransfer(report->done, report->total, bytes);
    });
  };
}

// A child that never started has only the launcher's error; one that failed is described by its
// output with the progress lines taken out.
std::string failureOf(const platform::ChildResult& result) {
  if (!result.started) return result.error;
  return result.exitCode == 0 ? std::string() : trimmed(withoutProgress(result.output));
}

// ssh reads an -o value as a configuration line: quoted, with "%" doubled so
// that it is not taken for a token.
std::string sshOptionPath(const std::string& path) {
  // For example, the path /k/50% "a" becomes "/k/50%% \"a\"".
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  return quoted + "\"";
}

}  // namespace

// Within single quotes the shell treats only the quote itself as special, so each one closes the
// text, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// One shared object for the whole process: a change made through the reference applies to SSH
// commands built afterwards.
SshTimeouts& sshTimeouts() {
  static SshTimeouts timeouts;
  return timeouts;
}

// Git passes this text to a shell, so paths are quoted twice: sshOptionPath for ssh's own parser,
// then shellQuote around the whole option.
std::string sshCommandFor(const std::string& keyPath) {
  const SshTimeouts& t = sshTimeouts();
  std::string command = "ssh";
  if (!keyPath.empty())
    command += " " + shellQuote("-oIdentityFile=" + sshOptionPath(keyPath)) + " -o IdentitiesOnly=yes";
  // Batch mode makes ssh fail rather than ask, and with the global file set to the null device
  // only the user's known hosts count. A silent server is dropped after about interval times
  // count: 10 seconds and 3 would give 30.
  return command + " -o BatchMode=yes -o StrictHostKeyChecking=yes " +
         shellQuote("-oUserKnownHostsFile=" + sshOptionPath(knownHostsPath())) + " -o GlobalKnownHostsFile=/dev/null" +
         " -o ConnectTimeout=" + std::to_string(t.connect.count()) +
         " -o ServerAliveInterval=" + std::to_string(t.aliveInterval.count()) +
         " -o ServerAliveCountMax=" + std::to_string(t.aliveCountMax);
}

std::string cloneWithExecutable(const CloneRequest& request) {
  // The "--" ends the options, so an address or folder starting with a dash is not read as one.
  auto result = runGit({"clone", "--progress", "--branch", request.branch, "--", request.url, request.dir}, "",
                       request.keyPath, request.childStarted, progressReader(request));
  std::string error = failureOf(result);
  if (error.empty()) return {};
  // This matches git's English wording, which relies on the LC_ALL=C set in runGit.
  if (error.find("already exists and is not an empty directory") != std::string::npos)
    return "repo was already cloned" + error;
  return "clone git repo error:" + error;
}

std::string pullWithExecutable(const std::string& workdir, const std::string& keyPath) {
  // No branch named: the checked-out branch follows its own upstream, never
  // the remote's default. Only workdir's own repository is pulled into.
  const GitRun run = runGitOn(workdir, {"pull", "--no-rebase", "--ff-only"}, sshCommandFor(keyPath));
  // If git never ran there is no output to show, so the reason comes from `error`; otherwise git's
  // output explains the failure better than its exit status.
  if (!run.started) return run.error;
  return run.ok ? std::string() : trimmed(run.output);
}

}  // namespace vorla::scm
