#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

namespace vorla::platform {
namespace {

using Clock = std::chrono::steady_clock;

// What the child failed at, sent through the close-on-exec error pipe.
enum class Stage : int { nullDevice, redirect, folder, exec };
struct Failure {
  Stage stage;
  int code;
};

// Everything the child needs is built before fork, so the child only calls
// async-signal-safe functions.
struct Prepared {
  std::vector<std::string> env;
  std::vector<char*> argv, envp;
  long maxFd = 1024;
  bool ownGroup = false;
};

Prepared prepare(const ChildSpec& spec) {
  Prepared p;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    if (withheldFromChildren(entry)) continue;
    if (spec.withhold && spec.withhold(std::string_view(entry).substr(0, entry.find('=')))) continue;
    bool replaced = false;
    for (const auto& [name, value] : spec.envAdd) replaced |= entry.rfind(name + "=", 0) == 0;
    if (!replaced) p.env.push_back(entry);
  }
  for (const auto& [name, value] : spec.envAdd) p.env.push_back(name + "=" + value);
  for (const auto& a : spec.argv) p.argv.push_back(const_cast<char*>(a.c_str()));
  p.argv.push_back(nullptr);
  for (auto& e : p.env) p.envp.push_back(e.data());
  p.envp.push_back(nullptr);
  if (long open = sysconf(_SC_OPEN_MAX); open > 0) p.maxFd = open;
  p.ownGroup = endable(spec);
  return p;
}

// Closes every descriptor from 3 up but `keep`.
void closeAllBut(int keep, long maxFd) {
#if defined(__linux__)
  const unsigned above = keep < 3 ? 3u : static_cast<unsigned>(keep) + 1;
  if ((keep <= 3 || close_range(3, static_cast<unsigned>(keep) - 1, 0) == 0) && close_range(above, ~0u, 0) == 0)
    return;
#endif
  for (long fd = 3; fd < maxFd; ++fd)
    if (fd != keep) close(static_cast<int>(fd));
}

[[noreturn]] void failInChild(int errorFd, Stage stage) {
  const Failure failure{stage, errno};
  (void)!write(errorFd, &failure, sizeof failure);
  _exit(127);
}

[[noreturn]] void execChild(const ChildSpec& spec, const Prepared& p, int outFd, int errorFd) {
  if (p.ownGroup) setpgid(0, 0);  // the parent does the same: whichever runs first makes the group
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s) sigaction(s, &byDefault, nullptr);
  int devNull = open("/dev/null", O_RDONLY);
  if (devNull < 0 || dup2(devNull, 0) < 0) failInChild(errorFd, Stage::nullDevice);
  if (outFd >= 0 && (dup2(outFd, 1) < 0 || dup2(outFd, 2) < 0)) failInChild(errorFd, Stage::redirect);
  // Only the standard descriptors and the close-on-exec error pipe stay open.
  closeAllBut(errorFd, p.maxFd);
  if (!spec.cwd.empty() && chdir(spec.cwd.c_str()) != 0) failInChild(errorFd, Stage::folder);
  execve(p.argv[0], p.argv.data(), p.envp.data());
  failInChild(errorFd, Stage::exec);
}

// The milliseconds left until the deadline, rounded up; 0 once it has passed.
int millisLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Every piece to onOutput as it comes; the result keeps the tail. False when
// the deadline (if any) came before the end of the output.
bool readOutput(int fd, const ChildSpec& spec, ChildResult& result, const Clock::time_point* deadline) {
  OutputTail tail;
  char buf[16384];
  for (;;) {
    if (deadline) {
      pollfd ready{fd, POLLIN, 0};
      const int polled = poll(&ready, 1, millisLeft(*deadline));
      if (polled < 0 && errno == EINTR) continue;
      if (polled == 0) {
        tail.finishInto(result);
        return false;
      }
    }
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::string_view piece(buf, static_cast<size_t>(n));
    if (spec.onOutput) spec.onOutput(piece);
    tail.add(piece);
  }
  tail.finishInto(result);
  return true;
}

std::string readAll(int fd) {
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) text.append(buf, static_cast<size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else return text;
  }
}

// Empty once exec succeeded: the pipe closed without a word.
std::string failureText(const std::string& report, const ChildSpec& spec) {
  if (report.size() < sizeof(Failure)) return {};
  Failure failure{};
  std::memcpy(&failure, report.data(), sizeof failure);
  const std::string reason = std::strerror(failure.code);
  switch (failure.stage) {
    case Stage::nullDevice: return "cannot open /dev/null: " + reason;
    case Stage::redirect: return "cannot redirect output: " + reason;
    case Stage::folder: return "cannot use the folder " + spec.cwd + ": " + reason;
    case Stage::exec: break;
  }
  return "fork/exec " + spec.argv[0] + ": " + reason;
}

int statusCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

int reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  return status;
}

// The child's status once it has ended before the deadline; nullopt when it
// still runs then (it may have closed its output and gone on).
std::optional<int> reapBefore(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return status;
    if (ended < 0 && errno != EINTR) return 0;
    if (Clock::now() >= deadline) return std::nullopt;
    const timespec pause{0, 5'000'000};
    nanosleep(&pause, nullptr);
  }
}

// Ends a child that outlived its time limit, and whatever it started.
void killGroup(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
}

}  // namespace

ChildResult runChild(const ChildSpec& spec) {
  ChildResult result;
  if (spec.argv.empty()) {
    result.error = "no program to run";
    return result;
  }
  Prepared p = prepare(spec);
  int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  bool capture = spec.captureOutput && spec.wait;
  if ((capture && pipe2(outPipe, O_CLOEXEC) != 0) || pipe2(errPipe, O_CLOEXEC) != 0) {
    result.error = std::string("cannot create a pipe: ") + strerror(errno);
    for (int fd : outPipe) if (fd >= 0) close(fd);
    return result;
  }
  pid_t pid = fork();
  if (pid < 0) {
    result.error = std::string("cannot start a process: ") + strerror(errno);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) if (fd >= 0) close(fd);
    return result;
  }
  const bool timed = capture && spec.timeLimit.has_value();
  const Clock::time_point deadline = Clock::now() + spec.timeLimit.value_or(std::chrono::milliseconds(0));
  if (pid == 0) execChild(spec, p, outPipe[1], errPipe[1]);
  // Before anyone learns the process id (or the time limit ends it), so that a kill always finds the group.
  if (p.ownGroup) setpgid(pid, pid);
  if (outPipe[1] >= 0) close(outPipe[1]);
  close(errPipe[1]);
  result.pid = pid;
  if (spec.onStarted) spec.onStarted(pid);
  std::optional<int> status;
  if (capture) {
    const bool ended = readOutput(outPipe[0], spec, result, timed ? &deadline : nullptr);
    close(outPipe[0]);
    if (ended && timed) status = reapBefore(pid, deadline);
    if (timed && !status) {
      killGroup(pid);
      result.timedOut = true;
    }
  }
  result.error = failureText(readAll(errPipe[0]), spec);
  close(errPipe[0]);
  result.started = result.error.empty();
  if (!spec.wait && result.started) return result;
  result.exitCode = statusCode(status ? *status : reap(pid));
  if (!result.started) result.pid = -1;
  return result;
}

std::string killChild(int pid) {
  if (pid <= 0) return "process not started";
  // The whole group: the child and whatever it started (git's index-pack and ssh).
  if (::kill(-pid, SIGKILL) != 0 && ::kill(pid, SIGKILL) != 0 && errno != ESRCH) return std::strerror(errno);
  reap(pid);
  return "";
}

std::optional<int> childEnded(int pid) {
  if (pid <= 0) return std::nullopt;
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {}
  if (ended != pid) return std::nullopt;
  return statusCode(status);
}

std::string findExecutable(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty() || dir.front() != '/') continue;  // never the working directory
    std::string candidate = dir + "/" + name;
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

}  // namespace vorla::platform
