#include <gtest/gtest.h>

#include "console/display_width.h"

namespace vorla::console {
namespace {

TEST(DisplayWidth, ColumnsOfOneLine) {
  struct Case {
    const char* what;
    std::string text;
    size_t columns;
  } cases[] = {
      {"empty", "", 0},
      {"ascii", "abc", 3},
      {"accented letters count once", "caf\xC3\xA9 \xC3\xA8", 6},
      {"colour codes take no room", "\x1b[33m* \x1b[0m\x1b[36mrow\x1b[0m", 5},
      {"wide ideographs take two", "\xE6\x97\xA5\xE6\x9C\xAC", 4},
      {"emoji takes two", "\xF0\x9F\x9A\x80!", 3},
      {"a combining accent takes none", "e\xCC\x81", 1},
      {"tab moves to the next multiple of 8", "Nome:\tx", 9},
      {"a stray continuation byte counts once", "a\x80z", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(displayColumns(c.text), c.columns) << c.what;
}

TEST(DisplayWidth, LinesOnATerminalThatWraps) {
  struct Case {
    const char* what;
    std::string text;
    size_t columns, lines;
  } cases[] = {
      {"empty line", "", 20, 1},
      {"short line", "abc", 20, 1},
      {"exactly the width", std::string(20, 'x'), 20, 1},
      {"one more than the width", std::string(21, 'x'), 20, 2},
      {"three widths and a bit", std::string(61, 'x'), 20, 4},
      {"colour codes do not wrap", "\x1b[36m" + std::string(20, 'x') + "\x1b[0m", 20, 1},
      {"line feeds inside", "a\n" + std::string(25, 'x') + "\n", 20, 4},
      {"a tab stops at the last column", "abcdefg\tb", 8, 1},
      {"a wide character that no longer fits wraps early", "abc\xE6\x97\xA5", 4, 2},
      {"unknown width counts each line once", std::string(500, 'x') + "\nb", 0, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(terminalLines(c.text, c.columns), c.lines) << c.what;
}

}  // namespace
}  // namespace vorla::console
