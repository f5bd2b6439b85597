#pragma once
// The one way to end the process. exitProcess() unwinds to main() by throwing
// ProcessExit, so destructors run (terminal guards, spinners); main() then runs
// the exit hooks, flushes and returns the status. In-process tests catch
// ProcessExit and read the status.
#include <functional>

namespace vorla {

struct ProcessExit {
  int status;
};

[[noreturn]] void exitProcess(int status);

// Cleanup that must happen on every way out, also from the Ctrl-C watcher,
// which cannot unwind the main flow: stop the spinner, restore the terminal.
// Hooks run newest first; each runs at most once per registration.
using ExitHook = std::function<void()>;
int registerExitHook(ExitHook hook);
void unregisterExitHook(int id);

// A hook registered for the lifetime of a scope: it runs when the process
// ends while the scope is open (Ctrl-C, SIGTERM, exitProcess), and is
// unregistered, not run, when the scope closes.
class ScopedExitHook {
 public:
  explicit ScopedExitHook(ExitHook hook) : id_(registerExitHook(std::move(hook))) {}
  ~ScopedExitHook() { unregisterExitHook(id_); }
  ScopedExitHook(const ScopedExitHook&) = delete;
  ScopedExitHook& operator=(const ScopedExitHook&) = delete;

 private:
  int id_;
};

// Runs every registered hook and flushes standard output and error.
void runExitHooks();

}  // namespace vorla
