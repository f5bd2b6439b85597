#pragma once
// Terminal and standard streams of the operating system. Implemented per OS in
// terminal_posix.cpp and terminal_win32.cpp.
#include <cstddef>

#include "platform/key_source.h"

namespace vorla::platform {

// Key bytes from standard input; raw mode is applied only when it is a terminal.
KeySource& standardInput();
bool stdoutIsTerminal();
// Columns of the terminal on standard output; 0 when it is none or does not say.
size_t stdoutColumns();

// Restores the terminal for good: from now on no RawModeGuard enters raw mode,
// so a widget starting on the main flow while the Ctrl-C watcher ends the
// process cannot leave the terminal raw. The watcher calls it before the exit hooks.
void restoreTerminalForExit();

// Leaves raw mode now when a RawModeGuard entered it; a no-op otherwise. The
// guard's owner registers it as an exit hook while the guard is active, since
// the Ctrl-C watcher ends the process without unwinding.
void leaveRawMode();

// Puts the input terminal into raw mode (no echo, no line buffering, no signal
// keys, so Ctrl-C arrives as byte 3) while it lives and restores it on
// destruction. A no-op when standard input is not a terminal, when an outer
// guard holds raw mode, or after restoreTerminalForExit.
class RawModeGuard {
 public:
  RawModeGuard();
  ~RawModeGuard();
  RawModeGuard(const RawModeGuard&) = delete;
  RawModeGuard& operator=(const RawModeGuard&) = delete;

  // Whether this guard entered raw mode (and will leave it).
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace vorla::platform
