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
// Unregistering a hook that another thread is running waits until it is done,
// so that an owner never destroys what its running hook still uses.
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

// Standard output takes no more bytes (its reader has gone, the disk is full).
// The first call ends the process quietly, as a filter whose reader has left
// ends: terminal restored, exit hooks run (spinner stopped, a running call
// cancelled), then platform::endByClosedOutput. It does not unwind. A later
// call on the thread that is ending returns, so that the hooks' own writes go
// nowhere; on any other thread it waits for the end, unless mayWait is false
// (the spinner's thread, which the hooks join).
void endOnClosedOutput(bool mayWait = true);

}  // namespace vorla
