#pragma once
// Terminal and standard streams of the operating system. Implemented per OS in
// terminal_posix.cpp / terminal_win32.cpp.
#include "console/io.h"

namespace vorla::platform {

// Key bytes from standard input; raw mode is applied only when it is a terminal.
io::KeySource& standardInput();
bool stdoutIsTerminal();
// Columns of the terminal on standard output; 0 when it is none or does not say.
size_t stdoutColumns();

// Puts the input terminal into raw mode (no echo, no line buffering, no signal
// keys, so Ctrl-C arrives as byte 3) while it lives; restores it on destruction
// and on every process exit (it registers an exit hook). A no-op when standard
// input is not a terminal.
// Restores the terminal for good: from now on no RawModeGuard enters raw mode,
// so a widget starting on the main flow while the Ctrl-C watcher ends the
// process cannot leave the terminal raw. The watcher calls it before the exit hooks.
void restoreTerminalForExit();

class RawModeGuard {
 public:
  RawModeGuard();
  ~RawModeGuard();
  RawModeGuard(const RawModeGuard&) = delete;
  RawModeGuard& operator=(const RawModeGuard&) = delete;

 private:
  bool active_ = false;
  int hookId_ = 0;
};

}  // namespace vorla::platform
