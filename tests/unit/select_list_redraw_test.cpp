// The list redraws in place on a narrow terminal: rows wider than the terminal
// wrap, and every redraw must clear exactly the lines the last one used.
#include <gtest/gtest.h>

#include <algorithm>

#include "console/select_list.h"
#include "support/console_capture.h"
#include "support/screen.h"

namespace vorla::console {
namespace {

const std::string kDown = "\x1b[B", kUp = "\x1b[A", kRight = "\x1b[C";

SelectList longRows() {
  SelectList list;
  list.label = "Choose a cluster";
  list.chosenCaption = "Cluster:";
  list.detailsTitle = "Cluster";
  list.searchable = true;
  for (int i = 0; i < 7; ++i) {
    const std::string name = "cluster-" + std::to_string(i) + "-" + std::string(10 * i, 'w');
    list.rows.push_back({name, name, "c" + std::to_string(i),
                         {{"Description:", "first line\n" + std::string(45, 'd')}}});
  }
  return list;
}

// What stays on a `columns`-wide screen after the list ran with these keys
// below one line printed before it.
std::vector<std::string> screenAfter(const std::string& keys, size_t columns) {
  test::ConsoleCapture console(keys, true);
  io::TerminalColumns width(columns);
  io::out() << "line above\n";
  selectFromList(longRows());
  test::Screen screen(columns);
  screen.feed(console.out());
  return screen.lines();
}

TEST(SelectListRedraw, LongRowsLeaveOnlyTheLineAboveAndTheChosenLine) {
  struct Case {
    const char* what;
    std::string keys;
    size_t columns;
    std::string chosen;
  } cases[] = {
      {"wide terminal", kDown + kDown + "\r", 200, "c2"},
      {"rows wrap twice", kDown + kDown + kDown + "\r", 20, "c3"},
      {"page right to the longest rows", kRight + kDown + "\r", 16, "c6"},
      {"search redraws too", "/6" + kUp + "\r", 25, "c6"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> expected = {"line above", "* Cluster:   " + c.chosen};
    EXPECT_EQ(screenAfter(c.keys, c.columns), expected) << c.what;
  }
}

TEST(SelectListRedraw, TheLastRedrawShowsOneCleanList) {
  test::ConsoleCapture console(kDown + kDown + kDown, true);
  io::TerminalColumns width(20);
  io::out() << "line above\n";
  selectFromList(longRows());
  // The screen as the last drawing left it: the output up to the clear that
  // the end of the input brings.
  std::string out = console.out();
  out.resize(out.rfind("\x1b[", out.rfind("\r\x1b[J") - 1));
  test::Screen screen(20);
  screen.feed(out);
  const auto lines = screen.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "line above");
  EXPECT_EQ(lines[1], "Choose a cluster");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Choose a cluster"), 1);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("* ", 0) == 0; }), 1);
  EXPECT_EQ(lines.back(), std::string(5, 'd'));  // the details value's wrapped tail is the last line
}

}  // namespace
}  // namespace vorla::console
