#pragma once
// The termination signals of the operating system: Ctrl-C and the termination
// request (SIGINT and SIGTERM on POSIX; Ctrl-C, Ctrl-Break and close on Windows).
#include <functional>
#include <memory>

namespace vorla::platform {

// Blocks the termination signals in the calling thread. main() calls it before
// any thread starts, so that every thread inherits the mask and only the
// watcher below receives them. Child processes must reset the mask.
void blockTerminationSignals();

// A background thread that waits for the termination signals and calls
// onSignal on that thread for each one. The destructor stops and joins it.
class TerminationSignalWatcher {
 public:
  explicit TerminationSignalWatcher(std::function<void()> onSignal);
  ~TerminationSignalWatcher();
  TerminationSignalWatcher(const TerminationSignalWatcher&) = delete;
  TerminationSignalWatcher& operator=(const TerminationSignalWatcher&) = delete;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Ends the process at once with the status, without unwinding (_exit).
[[noreturn]] void exitImmediately(int status);

}  // namespace vorla::platform
