#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

namespace vorla::platform {
namespace {

// Everything the child needs is built before fork, so the child only calls
// async-signal-safe functions.
struct Prepared {
  std::vector<std::string> env;
  std::vector<char*> argv, envp;
  std::string chdirFailure;
};

Prepared prepare(const ChildSpec& spec) {
  Prepared p;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : spec.envAdd) replaced |= entry.rfind(name + "=", 0) == 0;
    if (!replaced) p.env.push_back(entry);
  }
  for (const auto& [name, value] : spec.envAdd) p.env.push_back(name + "=" + value);
  for (const auto& a : spec.argv) p.argv.push_back(const_cast<char*>(a.c_str()));
  p.argv.push_back(nullptr);
  for (auto& e : p.env) p.envp.push_back(e.data());
  p.envp.push_back(nullptr);
  p.chdirFailure = "cannot use the folder " + spec.cwd;
  return p;
}

// In the child: reports why it could not go on through the error pipe, then ends.
[[noreturn]] void failInChild(int errorFd, const char* what) {
  int code = errno;
  (void)!write(errorFd, what, strlen(what));
  const char* reason = strerror(code);
  (void)!write(errorFd, ": ", 2);
  (void)!write(errorFd, reason, strlen(reason));
  _exit(127);
}

[[noreturn]] void execChild(const ChildSpec& spec, const Prepared& p, int outFd, int errorFd) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
  int devNull = open("/dev/null", O_RDONLY);
  if (devNull < 0 || dup2(devNull, 0) < 0) failInChild(errorFd, "cannot open /dev/null");
  if (outFd >= 0 && (dup2(outFd, 1) < 0 || dup2(outFd, 2) < 0)) failInChild(errorFd, "cannot redirect output");
  // Only the standard descriptors and the close-on-exec error pipe stay open.
  for (int fd = 3; fd < 1024; ++fd) if (fd != errorFd) close(fd);
  if (!spec.cwd.empty() && chdir(spec.cwd.c_str()) != 0) failInChild(errorFd, p.chdirFailure.c_str());
  execve(p.argv[0], p.argv.data(), p.envp.data());
  failInChild(errorFd, "cannot run the program");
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
    return result;
  }
  pid_t pid = fork();
  if (pid < 0) {
    result.error = std::string("cannot start a process: ") + strerror(errno);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) if (fd >= 0) close(fd);
    return result;
  }
  if (pid == 0) execChild(spec, p, outPipe[1], errPipe[1]);
  if (outPipe[1] >= 0) close(outPipe[1]);
  close(errPipe[1]);
  result.pid = pid;
  if (capture) {
    result.output = readAll(outPipe[0]);
    close(outPipe[0]);
  }
  result.error = readAll(errPipe[0]);  // empty once exec succeeded (close-on-exec)
  close(errPipe[0]);
  result.started = result.error.empty();
  if (!spec.wait && result.started) return result;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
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
