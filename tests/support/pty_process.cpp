/*
 * Starts a child on a pseudo-terminal and talks to it through the master side. Output is gathered
 * in output_ only while waitFor or waitExit reads it. Either of them may reap the child, and
 * reaped_ records this so that the pid is not waited for or killed again.
 */
#include "support/pty_process.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace vorla::test {
namespace {

using Clock = std::chrono::steady_clock;

// Returns in both processes: 0 in the child, whose standard streams are the new terminal, and the
// child's pid in the parent. The fixed size of 40 by 120 keeps layouts independent of the terminal
// that runs the tests.
pid_t forkInPty(int& master) {
  winsize size{};
  size.ws_row = 40;
  size.ws_col = 120;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  return pid;
}

// Entries are keyed by name and the overrides are added last, so "TERM=dumb" replaces an inherited
// TERM. An entry without "=" is dropped.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
  std::map<std::string, std::string> entries;
  auto add = [&](const std::string& entry) {
    auto eq = entry.find('=');
    if (eq != std::string::npos) entries[entry.substr(0, eq)] = entry;
  };
  for (char** e = environ; *e; ++e) add(*e);
  for (const auto& entry : overrides) add(entry);
  std::vector<std::string> merged;
  for (auto& [name, entry] : entries) merged.push_back(entry);
  return merged;
}

}  // namespace

std::unique_ptr<PtyProcess> PtyProcess::spawn(const std::string& program,
                                              const std::vector<std::string>& args,
                                              const std::vector<std::string>& env) {
  // Prepared before the fork: the child only calls execve.
  std::vector<std::string> envStrings = mergedEnvironment(env);
  // These pointers borrow from program, args and envStrings, which must stay unchanged until
  // execve.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& entry : envStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int master = -1;
  pid_t pid = forkInPty(master);
  if (pid == 0) {
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  return std::unique_ptr<PtyProcess>(new PtyProcess(pid, master));
}

std::unique_ptr<PtyProcess> PtyProcess::fork(const std::function<int()>& body) {
  int master = -1;
  pid_t pid = forkInPty(master);
  if (pid == 0) {
    // A body that throws ends the child with 99. Leaving through _exit keeps the child from
    // running the exit handlers it inherited from the test binary.
    int status = 99;
    try {
      status = body();
    } catch (...) {
    }
    ::_exit(status);
  }
  return std::unique_ptr<PtyProcess>(new PtyProcess(pid, master));
}

PtyProcess::~PtyProcess() {
  // Once reaped, the pid may belong to another process, so it must not be signalled.
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(master_);
}

void PtyProcess::write(std::string_view bytes) {
  // A write may take only part of the bytes, so the rest is sent in further rounds; an error other
  // than EINTR drops it silently.
  while (!bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Appends one chunk of at most 4096 bytes; false covers a timeout, an error and a closed terminal
// alike.
bool PtyProcess::readSome(Millis timeout) {
  pollfd fd{master_, POLLIN, 0};
  if (::poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char buffer[4096];
  ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;  // EIO once the child side is closed
  output_.append(buffer, static_cast<size_t>(n));
  return true;
}

bool PtyProcess::waitFor(std::string_view text, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  while (output_.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    // Short waits of at most 50 ms let the loop notice a child that ended without printing.
    if (!readSome(std::min(left, Millis(50)))) {
      if (!reaped_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) {
        reaped_ = true;
        // Text printed just before the end may still be unread, so it is collected before the
        // final search.
        while (readSome(Millis(20))) {
        }
        return output_.find(text) != std::string::npos;
      }
      if (reaped_) return false;
    }
  }
  return true;
}

void PtyProcess::signal(int sig) { ::kill(pid_, sig); }

std::optional<int> PtyProcess::waitExit(Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!reaped_) {
    // Output is drained while waiting, because a child facing a full terminal buffer would block
    // in its write and never end.
    while (readSome(Millis(20))) {
    }
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    else if (Clock::now() > deadline) return std::nullopt;
  }
  while (readSome(Millis(20))) {
  }
  // Exit status 3 gives 3; a child killed by SIGKILL gives nullopt, and endingSignal() then tells
  // the signal.
  if (WIFEXITED(status_)) return WEXITSTATUS(status_);
  return std::nullopt;
}

termios PtyProcess::terminalSettings() const {
  termios settings{};
  ::tcgetattr(master_, &settings);
  return settings;
}

}  // namespace vorla::test
