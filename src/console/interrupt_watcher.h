#pragma once
// The Ctrl-C watcher: on Ctrl-C or the termination signal it runs the exit
// hooks (terminal restored, spinner stopped), prints three empty lines, "The
// program is killed by the user" and an empty line, and ends the process with
// status 0, whatever the main flow is doing - unless a command
// has taken the signals over with a SignalOwnership.
#include <functional>
#include <string>

namespace vorla::console {

std::string killedByUserText();

// Starts the watcher when a command starts to run (it blocks the signals in
// the calling thread first); stopInterruptWatcher joins it at the end of main.
// Help, version and completion run without it.
void startInterruptWatcher();
void stopInterruptWatcher();

// The reaction when no command owns the signals (called on the watcher thread).
[[noreturn]] void killedByUser();

// Runs the exit hooks, flushes and ends the process at once with the status;
// for signal handlers that cannot unwind the main flow.
[[noreturn]] void endProcessNow(int status);

// While alive, the signals call onSignal (on the watcher thread) instead of
// the watcher's own reaction. Owners nest: the newest one is called.
class SignalOwnership {
 public:
  explicit SignalOwnership(std::function<void()> onSignal);
  ~SignalOwnership();
  SignalOwnership(const SignalOwnership&) = delete;
  SignalOwnership& operator=(const SignalOwnership&) = delete;

 private:
  int id_;
};

}  // namespace vorla::console
