// Windows console key events reach the widgets as the same keys as a POSIX
// terminal's bytes: the decoded bytes go through the one key reader.
#include <gtest/gtest.h>

#include <vector>

#include "console/io.h"
#include "console/key_reader.h"
#include "platform/console_key_decoder.h"

namespace vorla {
namespace {

using console::KeyKind;
using platform::ConsoleKeyEvent;

constexpr uint32_t kLeftCtrl = 0x0008, kRightAlt = 0x0001, kEnhanced = 0x0100;

ConsoleKeyEvent down(uint16_t virtualKey, char16_t character = 0, uint32_t state = 0) {
  return {true, 1, virtualKey, character, state};
}
ConsoleKeyEvent up(uint16_t virtualKey, char16_t character = 0) { return {false, 1, virtualKey, character, 0}; }

struct Read {
  std::vector<KeyKind> kinds;
  std::string chars;  // the characters of the Char keys, in order
};

Read readAll(const std::vector<ConsoleKeyEvent>& events) {
  platform::ConsoleKeyDecoder decoder;
  std::string bytes;
  for (const auto& event : events) bytes += decoder.bytes(event);
  io::ScriptedKeys source(bytes);
  console::KeyReader reader(source);
  Read read;
  for (auto key = reader.next(); key.kind != KeyKind::End; key = reader.next()) {
    read.kinds.push_back(key.kind);
    if (key.kind == KeyKind::Char) read.chars += key.ch;
  }
  return read;
}

TEST(ConsoleKeyDecoder, KeyEventsBecomeTheKeysOfATerminal) {
  using K = KeyKind;
  const struct Case {
    const char* what;
    std::vector<ConsoleKeyEvent> events;
    std::vector<KeyKind> kinds;
    std::string chars;
  } cases[] = {
      {"arrows (extended keys)",
       {down(0x26, 0, kEnhanced), down(0x28, 0, kEnhanced), down(0x25, 0, kEnhanced), down(0x27, 0, kEnhanced)},
       {K::Up, K::Down, K::Left, K::Right}, ""},
      {"Enter and Backspace", {down(0x0D, u'\r'), down(0x08, u'\b')}, {K::Enter, K::Backspace}, ""},
      {"Ctrl-C as the console sends it without processed input", {down(0x43, 3, kLeftCtrl)}, {K::Interrupt}, ""},
      {"Ctrl-C with no character", {down(0x43, 0, kLeftCtrl)}, {K::Interrupt}, ""},
      {"AltGr+C is a character, not Ctrl-C", {down(0x43, u'c', kLeftCtrl | kRightAlt)}, {K::Char}, "c"},
      {"printable ASCII", {down(0x41, u'a'), down(0x31, u'1'), down(0x20, u' ')}, {K::Char, K::Char, K::Char},
       "a1 "},
      {"accented letter in UTF-8", {down(0xDE, u'\u00e8')}, {K::Char, K::Char}, "\xC3\xA8"},
      {"euro sign in UTF-8", {down(0x45, u'\u20ac', kLeftCtrl | kRightAlt)}, {K::Char, K::Char, K::Char},
       "\xE2\x82\xAC"},
      {"a character outside the basic plane comes in two halves",
       {down(0, u'\xD83D'), down(0, u'\xDE80')}, {K::Char, K::Char, K::Char, K::Char}, "\xF0\x9F\x9A\x80"},
      {"a lone second half stands as the replacement character", {down(0, u'\xDE80')},
       {K::Char, K::Char, K::Char}, "\xEF\xBF\xBD"},
      {"a first half followed by a letter stands as the replacement character before it",
       {down(0, u'\xD83D'), down(0x41, u'a')}, {K::Char, K::Char, K::Char, K::Char}, "\xEF\xBF\xBD" "a"},
      {"a first half followed by Enter", {down(0, u'\xD83D'), down(0x0D, u'\r')},
       {K::Char, K::Char, K::Char, K::Enter}, "\xEF\xBF\xBD"},
      {"a first half followed by an arrow", {down(0, u'\xD83D'), down(0x26, 0, kEnhanced)},
       {K::Char, K::Char, K::Char, K::Up}, "\xEF\xBF\xBD"},
      {"two first halves, then a second: the first is lost, the pair is whole",
       {down(0, u'\xD83D'), down(0, u'\xD83D'), down(0, u'\xDE80')},
       {K::Char, K::Char, K::Char, K::Char, K::Char, K::Char, K::Char}, "\xEF\xBF\xBD\xF0\x9F\x9A\x80"},
      {"a key release between the halves keeps the pair", {down(0, u'\xD83D'), up(0x41, u'a'), down(0, u'\xDE80')},
       {K::Char, K::Char, K::Char, K::Char}, "\xF0\x9F\x9A\x80"},
      {"releases, Shift and function keys send nothing",
       {down(0x10), up(0x41, u'a'), down(0x70), up(0x10)}, {}, ""},
      {"a held key repeats", {{true, 3, 0x28, 0, kEnhanced}}, {K::Down, K::Down, K::Down}, ""},
      {"Alt plus keypad digits: the character arrives as Alt is released",
       {down(0x12, 0, 0x0002), down(0x61, 0, 0x0002), up(0x61), up(0x12, u'\u00e9')}, {K::Char, K::Char},
       "\xC3\xA9"},
      {"Home, End and Delete are keys the widgets ignore", {down(0x24), down(0x23), down(0x2E)},
       {K::Other, K::Other, K::Other}, ""},
      {"Esc then a letter", {down(0x1B, 0x1B), down(0x51, u'q')}, {K::Escape, K::Char}, "q"},
  };
  for (const auto& c : cases) {
    const Read read = readAll(c.events);
    EXPECT_EQ(read.kinds, c.kinds) << c.what;
    EXPECT_EQ(read.chars, c.chars) << c.what;
  }
}

}  // namespace
}  // namespace vorla
