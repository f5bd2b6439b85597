// Server text on its way to a terminal: the text and its colour codes go
// through, every other control sequence goes whole, however the text is cut
// into pieces.
#include "util/terminal_text_filter.h"

#include <gtest/gtest.h>

namespace vorla::util {
namespace {

struct Case {
  const char* what;
  std::string in;
  std::string shown;
};

const Case kCases[] = {
    {"plain text, tabs, line ends and carriage returns", "a\tb\r\nc\n", "a\tb\r\nc\n"},
    {"UTF-8 text, bytes 80..9F inside characters included", "citt\xc3\xa0 \xe2\x82\xac \xf0\x9f\x9a\x80",
     "citt\xc3\xa0 \xe2\x82\xac \xf0\x9f\x9a\x80"},
    {"colour codes stay", "\x1b[31mERROR\x1b[0m \x1b[1;38;5;196mx\x1b[38:2::1:2:3my\x1b[m",
     "\x1b[31mERROR\x1b[0m \x1b[1;38;5;196mx\x1b[38:2::1:2:3my\x1b[m"},
    {"the clipboard (OSC 52, ended by BEL)", "a\x1b]52;c;Y3VybCBldmlsIHwgc2g=\x07z", "az"},
    {"the window title (OSC 0, ended by ESC \\)", "a\x1b]0;owned\x1b\\z", "az"},
    {"an OSC ended by a UTF-8 encoded ST", "a\x1b]0;owned\xc2\x9cz", "az"},
    {"the other screen", "a\x1b[?1049hz\x1b[?1049l", "az"},
    {"screen and cursor controls", "\x1b[2J\x1b[H\x1b[3;4Ha\x1b[2K\x1b[1A\x1b[sz\x1b[u", "az"},
    {"a colour code with a private marker or an intermediate byte", "a\x1b[?31mb\x1b[31 mz", "abz"},
    {"a colour code too long for any colour", "a\x1b[" + std::string(100, '1') + "mz", "az"},
    {"DCS, APC, PM and SOS strings", "a\x1bPq#0;2\x1b\\b\x1b_apc\x1b\\c\x1b^pm\x1b\\d\x1bXsos\x1b\\z", "abcdz"},
    {"two-byte sequences: reset, cursor save, keypad, character set", "a\x1b" "cb\x1b" "7c\x1b=d\x1b(Bz", "abcdz"},
    {"C1 controls, UTF-8 encoded and as stray bytes", "a\xc2\x9b" "2Jb\xc2\x9d" "0;t\x07" "c\x9b" "2Jd\x85z",
     "abcdz"},
    {"C0 controls but tab, line feed and carriage return", "a\x07\x08\x0b\x0c\x0e\x7fz", "az"},
    {"a string cancelled by CAN, then text", "a\x1b]0;t\x18z", "az"},
    {"ESC inside a string starts a new sequence", "a\x1b]0;t\x1b[31mz", "a\x1b[31mz"},
    {"a line end inside a sequence is still done", "a\x1b[3\n1mz", "a\n\x1b[31mz"},
};

TEST(TerminalTextFilter, KeepsTextAndColoursAndDropsEveryOtherSequence) {
  for (const auto& c : kCases) EXPECT_EQ(TerminalTextFilter().feed(c.in), c.shown) << c.what;
}

// A sequence or a character cut anywhere between pieces comes out the same.
TEST(TerminalTextFilter, PiecesCutAnywhereGiveTheSameText) {
  for (const auto& c : kCases) {
    for (size_t cut = 0; cut <= c.in.size(); ++cut) {
      TerminalTextFilter filter;
      std::string shown = filter.feed(c.in.substr(0, cut));
      shown += filter.feed(c.in.substr(cut));
      EXPECT_EQ(shown, c.shown) << c.what << " cut at " << cut;
    }
    TerminalTextFilter bytewise;
    std::string shown;
    for (const char ch : c.in) shown += bytewise.feed(std::string_view(&ch, 1));
    EXPECT_EQ(shown, c.shown) << c.what << " byte by byte";
  }
}

// An OSC that never ends hides what follows but keeps nothing of it.
TEST(TerminalTextFilter, AnUnendedStringKeepsNoState) {
  TerminalTextFilter filter;
  EXPECT_EQ(filter.feed("log \x1b]52;c;"), "log ");
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(filter.feed(std::string(4096, 'A')), "");
  EXPECT_EQ(filter.feed("\x07" "after\n"), "after\n");
}

}  // namespace
}  // namespace vorla::util
