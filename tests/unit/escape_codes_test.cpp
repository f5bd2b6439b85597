#include <gtest/gtest.h>

#include "console/colors.h"
#include "console/escape_codes.h"
#include "console/select_list.h"
#include "console/select_view.h"
#include "console/spinner.h"
#include "support/console_capture.h"
#include "support/manual_ticks.h"

namespace vorla::console {
namespace {

// Turns escape codes off for one test, as main() does for output to a pipe.
class CodesOff : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = setEscapeCodes(false); }
  void TearDown() override {
    setEscapeCodes(saved_);
    initColors();
  }

 private:
  bool saved_ = true;
};

TEST(EscapeCodes, DecisionFromTheEnvironmentAndTheTerminal) {
  struct Case {
    const char* noColor;
    const char* force;
    bool terminal;
    bool on;
  } cases[] = {
      {nullptr, nullptr, true, true},
      {nullptr, nullptr, false, false},
      {"", nullptr, true, true},  // an empty NO_COLOR counts as unset
      {"1", nullptr, true, false},
      {"1", nullptr, false, false},
      {nullptr, "1", false, true},
      {"1", "1", true, true},
      {nullptr, "0", false, false},
      {nullptr, "", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(escapeCodesFor(c.noColor, c.force, c.terminal), c.on)
        << (c.noColor ? c.noColor : "-") << " " << (c.force ? c.force : "-") << " " << c.terminal;
}

TEST_F(CodesOff, ColourTablesAndTheFailureMarkAreBlank) {
  initColors();
  EXPECT_EQ(commandColors().Yellow, "");
  EXPECT_EQ(libraryColors().Reset, "");
  EXPECT_EQ(taskError(), "KO");
}

TEST_F(CodesOff, TheChosenLineIsPlain) {
  SelectList list{"Choose a Microservice", {{"pay01", "pay01", "pay01", {}}}, 5, false, "", "Microservice:"};
  EXPECT_EQ(chosenLine(list, 0), "* Microservice:   pay01\n");
  list.chosenCaption.clear();
  EXPECT_EQ(chosenLine(list, 0), "*\n");
}

TEST_F(CodesOff, NoSpinnerEvenOnATerminal) {
  test::ConsoleCapture console("", true);
  auto ticks = std::make_shared<test::ManualTicks>();
  Spinner spinner(ticks);
  spinner.start();
  EXPECT_FALSE(ticks->tick());
  spinner.stop();
  EXPECT_EQ(console.out(), "");
}

// NO_COLOR on a terminal: the rows lose their colours, but the list still
// redraws in place (cursor up, erase down), the only way it can show its cursor.
TEST_F(CodesOff, ATerminalListKeepsItsRedrawOnly) {
  test::ConsoleCapture console("\x1b[B\r", true);
  SelectList list{"Choose", {{"a", "a", "a", {}}, {"b", "b", "b", {}}}, 5, false, "", "Row:"};
  EXPECT_EQ(selectFromList(list), 1u);
  const std::string out = console.out();
  // Every code left is "ESC [ J" or "ESC [ <lines> A".
  size_t redraws = 0;
  for (size_t at = out.find('\x1b'); at != std::string::npos; at = out.find('\x1b', at + 1)) {
    const size_t end = out.find_first_not_of("0123456789", at + 2);
    ASSERT_EQ(out.compare(at, 2, "\x1b["), 0) << out;
    ASSERT_NE(end, std::string::npos);
    EXPECT_TRUE(out[end] == 'J' || (out[end] == 'A' && end > at + 2)) << out.substr(at, end - at + 1);
    ++redraws;
  }
  EXPECT_GT(redraws, 0u);
  EXPECT_NE(out.find("* Row:   b\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace vorla::console
