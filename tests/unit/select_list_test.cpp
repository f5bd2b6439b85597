/*
 * Drives the chooser at two levels: whole runs of selectFromList fed with key bytes, and a
 * SelectView pressed key by key whose rendered lines are inspected. Whole runs check the returned
 * row index and what was printed; view tests check paging, the details pane and search. Piped
 * output and terminal output are tested apart, because only a terminal gets the redraws.
 */
#include <gtest/gtest.h>

#include "console/select_list.h"
#include "console/select_view.h"
#include "support/console_capture.h"

namespace vorla::console {
namespace {

const std::string kDown = "\x1b[B", kUp = "\x1b[A", kRight = "\x1b[C", kLeft = "\x1b[D";

// The value differs from the shown name, so a test can tell which of them the chosen line prints.
// Neither search nor details are set here.
SelectList numbered(size_t count, size_t pageSize = 5) {
  SelectList list;
  list.label = "Choose a cluster";
  list.pageSize = pageSize;
  list.chosenCaption = "ClusterDescr:";
  for (size_t i = 0; i < count; ++i) {
    std::string name = "row" + std::to_string(i);
    list.rows.push_back({name, name, name + "-value", {}});
  }
  return list;
}

// The first row is shown as "Payments" but has the key pay01, which lets a search test tell
// matching on the key from matching on the shown text.
SelectList microservices() {
  SelectList list;
  list.label = "Choose a Microservice";
  list.pageSize = 8;
  list.searchable = true;
  list.detailsTitle = "Microservice";
  list.chosenCaption = "Microservice:";
  list.rows = {
      {"Payments", "pay01", "Payments", {{"Nome:", "pay01"}, {"Description:", "pays"}}},
      {"Settings service", "mssettings", "Settings service", {{"Nome:", "mssettings"}}},
      {"Orders", "orders", "Orders", {{"Nome:", "orders"}}},
  };
  return list;
}

// Runs as if piped, not on a terminal. The output is copied out before the capture goes out of
// scope.
size_t choose(const SelectList& list, const std::string& keys, std::string* out = nullptr) {
  test::ConsoleCapture console(keys);
  size_t index = selectFromList(list);
  if (out) *out = console.out();
  return index;
}

// Moves clamp at both ends: nine downs over seven rows stop at index 6, and the leading blanks do
// nothing. With pages of five, right, left, right goes 5, 0, 5. Ended input and ctrl-c drop the
// moves made so far and give row 0.
TEST(SelectList, KeysChooseTheRow) {
  struct Case {
    const char* what;
    std::string keys;
    size_t expected;
  } cases[] = {
      {"enter at once", "\r", 0},
      {"two down", kDown + kDown + "\n", 2},
      {"down past the end stays on the last", std::string(9 * 3, ' ') + kDown + kDown + kDown + kDown +
                                                 kDown + kDown + kDown + kDown + kDown + "\r", 6},
      {"up at the top stays", kUp + "\r", 0},
      {"page right, left, right", kRight + kLeft + kRight + "\r", 5},
      {"ended input takes the first row", kDown + kDown, 0},
      {"ctrl-c takes the first row", kDown + kDown + "\x03" + "\r", 0},
      {"delete key is ignored", kDown + "\x1b[3~\r", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(choose(numbered(7), c.keys), c.expected) << c.what;
}

TEST(SelectList, PipedOutputHasLabelAndChosenLineOnly) {
  std::string out;
  choose(numbered(7), kDown + "\r", &out);
  EXPECT_EQ(out, "Choose a cluster\n\x1b[33m* \x1b[0m\x1b[2mClusterDescr:\x1b[0m   \x1b[32mrow1-value\x1b[0m\n");
}

TEST(SelectList, EmptyCaptionLeavesAYellowStarUnreset) {
  // With no caption the value is left out as well, not just the caption.
  SelectList list = numbered(2);
  list.chosenCaption.clear();
  std::string out;
  choose(list, "\r", &out);
  EXPECT_EQ(out, "Choose a cluster\n\x1b[33m*\n");
}

// Case and blanks are dropped from the typed text and the key alike, so "Ms Settings" finds
// mssettings. In the "payments" case the 0 comes from the input ending after an Enter that chose
// nothing.
TEST(SelectList, SearchNormalisesBothSidesAndMatchesTheKeyOnly) {
  EXPECT_EQ(choose(microservices(), "/Ms Settings\r"), 1u);
  EXPECT_EQ(choose(microservices(), "/ORD\r"), 2u);
  // "Payments" is shown but its key is pay01: no row stays, Enter does nothing.
  EXPECT_EQ(choose(microservices(), std::string("/") + kDown + kDown + "payments\r"), 0u);
  EXPECT_TRUE(searchMatches("mssettings", "Ms Settings"));
  EXPECT_TRUE(searchMatches("My Service", "myserv"));
  EXPECT_FALSE(searchMatches("pay01", "Payments"));
}

TEST(SelectList, SearchOnlyWhereTheListHasOne) {
  SelectList list = numbered(3);
  EXPECT_EQ(choose(list, "/row2\r"), 0u);  // "/" and the letters are ignored
}

TEST(SelectView, PagesAndDetailsPane) {
  SelectList list = numbered(7);
  SelectView view(list);
  auto lines = view.render();
  ASSERT_EQ(lines.size(), 7u);  // label, help, five rows
  EXPECT_EQ(lines[0], "Choose a cluster");
  EXPECT_NE(lines[1].find("arrow keys"), std::string::npos);
  EXPECT_EQ(lines[2], "\x1b[33m* \x1b[0m\x1b[36mrow0\x1b[0m");
  EXPECT_EQ(lines[3], "  \x1b[36mrow1\x1b[0m");
  // Five downs reach row5, and the window slides by one row to rows 1 to 5 rather than jumping to
  // the next page.
  for (int i = 0; i < 5; ++i) view.press({KeyKind::Down});
  lines = view.render();
  EXPECT_EQ(test::stripAnsi(lines[2]), "  row1");
  EXPECT_EQ(test::stripAnsi(lines[6]), "* row5");

  SelectList micro = microservices();
  SelectView details(micro);
  details.press({KeyKind::Down});
  lines = details.render();
  EXPECT_NE(lines[1].find("/ toggles search"), std::string::npos);
  // Label, help, three rows, the details title and the active row's single detail.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5], "--------- Microservice ----------");
  EXPECT_EQ(lines[6], "\x1b[2mNome:\x1b[0m\t\x1b[33mmssettings\x1b[0m");
}

TEST(SelectView, SearchModeShowsTheTypedTextAndFilters) {
  SelectList micro = microservices();
  SelectView view(micro);
  // The slash switches search on and is not part of the typed text. The search line takes index 2,
  // pushing the rows down to start at 3.
  for (char c : std::string("/set")) view.press({KeyKind::Char, c});
  auto lines = view.render();
  EXPECT_TRUE(view.searching());
  EXPECT_EQ(lines[2], "Search: set");
  EXPECT_EQ(test::stripAnsi(lines[3]), "* Settings service");
  // Escape drops the filter and puts the active row back at 0, not on the match.
  view.press({KeyKind::Escape});
  EXPECT_FALSE(view.searching());
  EXPECT_EQ(view.activeRow(), 0u);
}

TEST(SelectList, TerminalRedrawsInPlaceAndShowsTheCursorAgain) {
  // The second argument makes the capture act as a terminal. Three rows plus label and help make
  // the five lines that a redraw moves back over.
  test::ConsoleCapture console(kDown + "\r", true);
  EXPECT_EQ(selectFromList(numbered(3)), 1u);
  const std::string out = console.out();
  EXPECT_EQ(out.rfind("\x1b[?25l", 0), 0u);                  // cursor hidden first
  EXPECT_NE(out.find("\x1b[5A"), std::string::npos);         // back over the five lines
  EXPECT_EQ(out.substr(out.size() - 6), "\x1b[?25h");        // shown again at the end
  EXPECT_NE(out.find("\x1b[32mrow1-value"), std::string::npos);
}

}  // namespace
}  // namespace vorla::console
