// The Windows console: UTF-8 code pages and escape-code processing for the
// whole run, raw input for the widgets, and key events read as records and
// turned into the bytes a terminal would send. What the program changes is
// put back at exit, also when the Ctrl-C watcher ends it without unwinding.
#include <windows.h>

#include <mutex>
#include <string>

#include "platform/console_key_decoder.h"
#include "platform/terminal.h"

namespace vorla::platform {
namespace {

HANDLE stdinHandle() { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE stdoutHandle() { return GetStdHandle(STD_OUTPUT_HANDLE); }

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Set when the program starts (a static object of this file: the first line
// may already hold UTF-8 or colour codes) and restored once, at the normal end
// or by restoreTerminalForExit.
class ConsoleSetup {
 public:
  ConsoleSetup() {
    for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
      Output& o = which == STD_OUTPUT_HANDLE ? out_ : err_;
      o.handle = GetStdHandle(which);
      o.console = o.handle && o.handle != INVALID_HANDLE_VALUE && GetConsoleMode(o.handle, &o.savedMode);
      if (o.console) SetConsoleMode(o.handle, o.savedMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
    codePages_ = out_.console || err_.console || isConsole(stdinHandle());
    if (!codePages_) return;
    savedInputCp_ = GetConsoleCP();
    savedOutputCp_ = GetConsoleOutputCP();
    SetConsoleCP(CP_UTF8);
    SetConsoleOutputCP(CP_UTF8);
  }
  ~ConsoleSetup() { restore(); }
  ConsoleSetup(const ConsoleSetup&) = delete;
  ConsoleSetup& operator=(const ConsoleSetup&) = delete;

  void restore() {
    std::call_once(restored_, [this] {
      // Standard error first: when both name one console, its mode was read
      // after standard output's change.
      for (Output* o : {&err_, &out_})
        if (o->console) SetConsoleMode(o->handle, o->savedMode);
      if (!codePages_) return;
      SetConsoleCP(savedInputCp_);
      SetConsoleOutputCP(savedOutputCp_);
    });
  }

 private:
  struct Output {
    HANDLE handle = nullptr;
    bool console = false;
    DWORD savedMode = 0;
  };
  Output out_, err_;
  bool codePages_ = false;
  UINT savedInputCp_ = 0, savedOutputCp_ = 0;
  std::once_flag restored_;
};

ConsoleSetup g_console;

// Console input as records, each key event turned into terminal bytes;
// redirected input (a pipe or a file) as it comes.
class StdinKeys : public KeySource {
 public:
  int readByte() override {
    const HANDLE in = stdinHandle();
    if (!isConsole(in)) {
      unsigned char c = 0;
      DWORD got = 0;
      return ReadFile(in, &c, 1, &got, nullptr) && got == 1 ? c : -1;
    }
    while (pending_ == bytes_.size()) {
      INPUT_RECORD record{};
      DWORD got = 0;
      if (!ReadConsoleInputW(in, &record, 1, &got) || got == 0) return -1;
      if (record.EventType != KEY_EVENT) continue;  // focus, mouse and window events
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      bytes_ = decoder_.bytes({key.bKeyDown != FALSE, key.wRepeatCount, key.wVirtualKeyCode,
                               static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState});
      pending_ = 0;
    }
    return static_cast<unsigned char>(bytes_[pending_++]);
  }
  bool isTerminal() const override { return isConsole(stdinHandle()); }

 private:
  ConsoleKeyDecoder decoder_;
  std::string bytes_;
  size_t pending_ = 0;
};

std::mutex g_rawMutex;
bool g_rawActive = false;
bool g_closing = false;  // the process is ending: raw mode may not start again
DWORD g_savedInputMode = 0;

}  // namespace

void leaveRawMode() {
  std::lock_guard lock(g_rawMutex);
  if (!g_rawActive) return;
  FlushConsoleInputBuffer(stdinHandle());
  SetConsoleMode(stdinHandle(), g_savedInputMode);
  g_rawActive = false;
}

void restoreTerminalForExit() {
  {
    std::lock_guard lock(g_rawMutex);
    g_closing = true;
  }
  leaveRawMode();
  g_console.restore();
}

KeySource& standardInput() {
  static StdinKeys keys;
  return keys;
}

bool stdoutIsTerminal() { return isConsole(stdoutHandle()); }

size_t stdoutColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(stdoutHandle(), &info)) return 0;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? static_cast<size_t>(columns) : 0;
}

// Without processed input Ctrl-C is a key event (byte 3), not a control event.
RawModeGuard::RawModeGuard() {
  const HANDLE in = stdinHandle();
  DWORD mode = 0;
  if (!isConsole(in) || !GetConsoleMode(in, &mode)) return;
  std::lock_guard lock(g_rawMutex);
  if (g_rawActive || g_closing) return;  // an outer guard owns it, or the process is ending
  const DWORD raw = mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT |
                                               ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT |
                                               ENABLE_VIRTUAL_TERMINAL_INPUT);
  if (!SetConsoleMode(in, raw)) return;
  FlushConsoleInputBuffer(in);  // keys typed ahead are dropped, as on a terminal
  g_savedInputMode = mode;
  g_rawActive = true;
  active_ = true;
}

RawModeGuard::~RawModeGuard() {
  if (active_) leaveRawMode();
}

}  // namespace vorla::platform
