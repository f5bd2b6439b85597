/*
 * Starts and kills child processes through posix_spawn, and answers two questions about the host.
 * startToolProcess builds the argument and environment texts, lays pointer arrays over them and
 * hands both to one spawn call. The id it returns is what killToolProcess uses to signal and reap
 * the child.
 */
#include "platform/tool_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace vorla::platform {
namespace {

// The program's environment with `extra` set over it.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    // A variable named in `extra` is dropped here, so that its old value does not stand beside the
    // new one added below.
    if (!extra.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
  return env;
}

// The pointers lead into `texts`, which must outlive the result unchanged; the closing null ends
// the array for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

ToolProcess startToolProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& extraEnv, std::string& error) {
  std::vector<std::string> argvText{program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<std::string> envText = environmentWith(extraEnv);
  auto argv = pointers(argvText);
  auto envp = pointers(envText);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // A blocked mask and ignored signals would survive the exec; without these flags the two sets
  // above have no effect.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error.assign("fork/exec ").append(program).append(": ").append(std::strerror(rc));
    return {};
  }
  error.clear();
  return ToolProcess{static_cast<long>(pid)};
}

std::string killToolProcess(ToolProcess& process) {
  if (!process.started()) return "process not started";
  const auto pid = static_cast<pid_t>(process.id);
  // ESRCH is no failure: the process is already gone, and the wait below still follows.
  if (::kill(pid, SIGKILL) != 0 && errno != ESRCH) return std::strerror(errno);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A second call then reports "process not started" instead of signalling an id the system may
  // have reused.
  process.id = -1;
  return "";
}

bool executableOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path || name.empty()) return false;
  const std::string dirs = path;
  size_t start = 0;
  // `<=` lets a trailing colon count as an empty last entry, the current directory: "/bin:" gives
  // "/bin", then ".".
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir;
    candidate.append("/").append(name);
    struct stat st {};
    // A directory can pass the X_OK test too, hence the check for a regular file.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

std::string systemName() {
#if defined(__APPLE__)
  return "darwin";
#else
  return "linux";
#endif
}

}  // namespace vorla::platform
