#include "platform/console_key_decoder.h"

namespace vorla::platform {
namespace {

// Virtual-key codes and control-key flags of the Windows console.
constexpr uint16_t kVkBack = 0x08, kVkReturn = 0x0D, kVkMenu = 0x12, kVkPageUp = 0x21, kVkPageDown = 0x22,
                   kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28,
                   kVkInsert = 0x2D, kVkDelete = 0x2E, kVkC = 0x43;
constexpr uint32_t kAltPressed = 0x0001 | 0x0002, kCtrlPressed = 0x0004 | 0x0008;

// The sequence a terminal sends for a key that has no character.
const char* navigationSequence(uint16_t virtualKey) {
  switch (virtualKey) {
    case kVkUp: return "\x1b[A";
    case kVkDown: return "\x1b[B";
    case kVkRight: return "\x1b[C";
    case kVkLeft: return "\x1b[D";
    case kVkHome: return "\x1b[H";
    case kVkEnd: return "\x1b[F";
    case kVkInsert: return "\x1b[2~";
    case kVkDelete: return "\x1b[3~";
    case kVkPageUp: return "\x1b[5~";
    case kVkPageDown: return "\x1b[6~";
    default: return nullptr;
  }
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string ConsoleKeyDecoder::bytes(const ConsoleKeyEvent& event) {
  // A character typed as Alt plus keypad digits arrives with the release of Alt.
  const bool altComposed = !event.keyDown && event.virtualKeyCode == kVkMenu && event.unicodeChar != 0;
  if (!event.keyDown && !altComposed) return {};

  std::string key;
  const bool ctrlOnly = (event.controlKeyState & kCtrlPressed) && !(event.controlKeyState & kAltPressed);
  if (const char* sequence = navigationSequence(event.virtualKeyCode); sequence && !altComposed) {
    key = sequence;
  } else if (event.unicodeChar == 3 || (ctrlOnly && event.virtualKeyCode == kVkC)) {
    key = "\x03";
  } else if (event.virtualKeyCode == kVkReturn && !altComposed) {
    key = "\r";
  } else if (event.virtualKeyCode == kVkBack && !altComposed) {
    key = "\x7f";
  } else if (const char16_t c = event.unicodeChar; c == 0) {
    return {};
  } else if (isHighSurrogate(c)) {
    // A first half that waits for its second: one already waiting is lost.
    std::string lost;
    if (highSurrogate_) appendUtf8(lost, char32_t(0xFFFD));
    highSurrogate_ = c;
    return lost;
  } else if (isLowSurrogate(c)) {
    // Without its first half the character is lost: the replacement character stands for it.
    const char32_t full = highSurrogate_ ? 0x10000 + ((char32_t(highSurrogate_) - 0xD800) << 10) + (c - 0xDC00)
                                         : char32_t(0xFFFD);
    appendUtf8(key, full);
  } else {
    appendUtf8(key, c);
  }
  // A first half followed by any other key lost its second: the replacement
  // character stands for it, before the key.
  std::string out;
  if (highSurrogate_ && !isLowSurrogate(event.unicodeChar)) appendUtf8(out, char32_t(0xFFFD));
  highSurrogate_ = 0;

  for (uint16_t i = 0; i < (event.repeatCount > 1 ? event.repeatCount : 1); ++i) out += key;
  return out;
}

}  // namespace vorla::platform
