#pragma once
// The key events of a Windows console (the KEY_EVENT_RECORDs that
// ReadConsoleInputW returns) as the bytes a terminal in raw mode sends for the
// same keys: arrows as ESC [ A/B/C/D, Enter as \r, Backspace as 127, Ctrl-C as
// byte 3, characters in UTF-8. One key reader then serves every system. Pure
// text work, built on every system, so the tests run everywhere.
#include <cstdint>
#include <string>

namespace vorla::platform {

// The fields of a KEY_EVENT_RECORD that matter here.
struct ConsoleKeyEvent {
  bool keyDown = true;
  uint16_t repeatCount = 1;
  uint16_t virtualKeyCode = 0;
  char16_t unicodeChar = 0;
  uint32_t controlKeyState = 0;
};

class ConsoleKeyDecoder {
 public:
  // The bytes of one event; empty for key releases and keys that send nothing
  // (Shift, Ctrl, function keys). A character outside the basic plane comes in
  // two events, one per UTF-16 half: the first yields nothing. A first half
  // followed by any other key, or a lone second half, yields U+FFFD.
  std::string bytes(const ConsoleKeyEvent& event);

 private:
  char16_t highSurrogate_ = 0;
};

}  // namespace vorla::platform
