#pragma once
// A process in its own pseudo-terminal, for tests that need a real terminal:
// raw mode, Ctrl-C, arrow keys and cursor moves. Either the real program
// (spawn) or a function of the test binary in a forked child (fork).
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorla::test {

class PtyProcess {
 public:
  using Millis = std::chrono::milliseconds;

  // Runs program with args; env entries "NAME=value" replace or extend the
  // test's own environment.
  static std::unique_ptr<PtyProcess> spawn(const std::string& program,
                                           const std::vector<std::string>& args,
                                           const std::vector<std::string>& env = {});
  // Runs body in a forked child; the child ends with body's return value.
  static std::unique_ptr<PtyProcess> fork(const std::function<int()>& body);

  ~PtyProcess();  // kills and reaps the child if it still runs
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // Types bytes at the terminal.
  void write(std::string_view bytes);
  // Reads output until it contains text (anywhere since the start); false on timeout.
  bool waitFor(std::string_view text, Millis timeout = Millis(5000));
  // Everything the child printed so far, escape codes included.
  const std::string& output() const { return output_; }
  void signal(int sig);
  // The exit status once the child ended normally; nullopt on timeout or a
  // death by signal.
  std::optional<int> waitExit(Millis timeout = Millis(10000));
  // The signal that ended the child, once waitExit reaped it; 0 for none.
  int endingSignal() const { return reaped_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }
  // The terminal's current settings (shared by both ends of the pair).
  termios terminalSettings() const;

 private:
  PtyProcess(pid_t pid, int master) : pid_(pid), master_(master) {}
  bool readSome(Millis timeout);

  pid_t pid_;
  int master_;
  bool reaped_ = false;
  int status_ = 0;  // the wait status once reaped
  std::string output_;
};

}  // namespace vorla::test
