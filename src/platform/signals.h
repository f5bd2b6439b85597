#pragma once
// The termination signals of the operating system: Ctrl-C and the termination
// request (SIGINT and SIGTERM on POSIX; Ctrl-C, Ctrl-Break and close on Windows),
// and the hang-up and quit signals of POSIX.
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

// The hang-up and quit signals (SIGHUP, SIGQUIT; none on Windows) reach the
// watcher too: it calls this handler with the signal instead of onSignal. The
// handler restores what it must, then calls endBySignal.
void setEndSignalHandler(std::function<void(int)> handler);

// Ends the process by the signal's default action (its usual status).
[[noreturn]] void endBySignal(int signal);

// Ends the process at once as a writer whose reader has gone: by SIGPIPE's
// default action on POSIX (the shell reports 141), whatever the runtime has
// set for it; with a failure status on Windows, which has no such signal.
[[noreturn]] void endByClosedOutput();

// Ends the process at once with the status, without unwinding (_exit).
[[noreturn]] void exitImmediately(int status);

}  // namespace vorla::platform
