/*
 * Reads keys from standard input and switches its terminal in and out of raw mode. The saved
 * settings and both flags are shared under one mutex, as the guard and an ending process may
 * restore from different threads; whichever comes first restores, and the other finds nothing to
 * do.
 */
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/terminal.h"

namespace vorla::platform {
namespace {

class StdinKeys : public KeySource {
 public:
  int readByte() override {
    unsigned char c;
    for (;;) {
      ssize_t n = ::read(STDIN_FILENO, &c, 1);
      if (n == 1) return c;
      if (n < 0 && errno == EINTR) continue;
      // End of input and read errors look the same to the caller.
      return -1;
    }
  }
  bool isTerminal() const override { return ::isatty(STDIN_FILENO) == 1; }
};

std::mutex g_rawMutex;
bool g_rawActive = false;
bool g_closing = false;  // the process is ending: raw mode may not start again
termios g_saved{};

}  // namespace

void leaveRawMode() {
  std::lock_guard lock(g_rawMutex);
  if (!g_rawActive) return;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
  g_rawActive = false;
}

void restoreTerminalForExit() {
  {
    std::lock_guard lock(g_rawMutex);
    g_closing = true;
  }
  // Called after the lock is released, since leaveRawMode takes the same mutex.
  leaveRawMode();
}

KeySource& standardInput() {
  static StdinKeys keys;
  return keys;
}

bool stdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

size_t stdoutColumns() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

RawModeGuard::RawModeGuard() {
  if (::isatty(STDIN_FILENO) != 1) return;
  std::lock_guard lock(g_rawMutex);
  if (g_rawActive || g_closing) return;  // an outer guard owns it, or the process is ending
  if (::tcgetattr(STDIN_FILENO, &g_saved) != 0) return;
  termios raw = g_saved;
  // Without ICRNL Enter arrives as byte 13, and without IXON Ctrl-S and Ctrl-Q arrive as keys.
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  // A read waits for one byte, without a time limit.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return;
  g_rawActive = true;
  active_ = true;
}

RawModeGuard::~RawModeGuard() {
  if (active_) leaveRawMode();
}

}  // namespace vorla::platform
