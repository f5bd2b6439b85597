/*
 * Pins the column layout of the boxes, header and footer that the program prints. Printed or
 * rendered text is split by linesOf and compared by line length and by the position of the
 * asterisks. Escape codes would shift those columns, so layouts are measured on plain text. Header
 * blanks a colour table shared by the whole process, and some tests blank one directly, which is
 * why the fixture sets the colours up around each test.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/footer.h"
#include "console/box.h"
#include "console/colors.h"
#include "console/header.h"
#include "support/console_capture.h"
#include "support/signed_in_session.h"

namespace vorla::console {
namespace {

using cli::Footer;
using cli::renderFooter;

// A final newline produces no extra empty line, so the counts in the tests are the printed lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ConsoleGeometry : public ::testing::Test {
 protected:
  void SetUp() override { initColors(); }
  // Tests outside this fixture run in the same process and would otherwise meet blanked colours.
  void TearDown() override { initColors(); }
};

TEST_F(ConsoleGeometry, BoxLines) {
  EXPECT_EQ(renderGraphixTop(), std::string(80, '*') + "\n");
  EXPECT_EQ(renderGraphixBottom(), renderGraphixTop());
  EXPECT_EQ(renderGraphixEmptyLine(), "*" + std::string(78, ' ') + "*\n");
  const std::string final = renderFinalLine();
  // Eighty columns and the newline.
  EXPECT_EQ(final.size(), 81u);
  EXPECT_EQ(final[52], '*');  // column 53
  // The search starts behind the opening asterisk, so this proves that nothing but blanks lies
  // before column 53.
  EXPECT_EQ(final.find_first_not_of(' ', 1), 52u);
}

struct HeaderCase {
  std::string nome, descr;
  std::string titleLine;  // expected second text line
};

TEST_F(ConsoleGeometry, HeaderPrintsSevenPlainLines) {
  // The text before the title takes 42 columns and the closing asterisk one, which leaves 37.
  // Promote uses 7 and gets 30 blanks; 60 letters do not fit.
  const std::string longTitle(60, 'T');
  const HeaderCase cases[] = {
      {"Promote", "Promote builds between stages",
       "*                   vorlasdk > 25050902 - Promote" + std::string(30, ' ') + "*"},
      {"", "", "*                   vorlasdk > 25050902 - " + std::string(37, ' ') + "*"},
      // Title plus version too long: no padding, the asterisk follows directly.
      {longTitle, "d", "*                   vorlasdk > 25050902 - " + longTitle + "*"},
  };
  for (const auto& c : cases) {
    test::ConsoleCapture console;
    Header(c.nome, c.descr, "25050902");
    const auto lines = linesOf(console.out());
    ASSERT_EQ(lines.size(), 7u) << c.nome;
    EXPECT_EQ(console.out().find('\x1b'), std::string::npos);
    EXPECT_EQ(lines[2], c.titleLine);
    EXPECT_EQ(lines[4], "*" + std::string(19, ' ') + c.descr +
                            std::string(59 - c.descr.size(), ' ') + "*");
    // Index 2 is left out because the title line outgrows 80 columns in the overlong case.
    for (size_t i : {0u, 1u, 3u, 4u, 5u, 6u}) EXPECT_EQ(lines[i].size(), 80u) << c.nome << i;
    if (c.nome.size() < 30) {
      EXPECT_EQ(lines[2].size(), 80u);
    }
  }
}

// There are two separate tables: the header empties the library's one, while the command colours
// keep their escape codes.
TEST_F(ConsoleGeometry, HeaderBlanksOnlyTheLibraryTable) {
  test::ConsoleCapture console;
  Header("x", "y", "1");
  EXPECT_TRUE(libraryColors().Yellow.empty());
  EXPECT_EQ(commandColors().Yellow, "\x1b[33m");
}

// Everything but the name is fixed, so the expected columns can be written out in the tests.
LoginRes sessionFor(const std::string& nome) {
  LoginRes res = test::signedInSession({.token = "", .stage = "", .tenants = {}});
  res.Nome = nome;
  res.Version = "25050902";
  res.CurrentSprintBranchMs.CurrentBranch = "KEEPUP-S12";
  res.CurrentSprintBranchMono.CurrentBranch = "MONO-S12";
  res.Profile = "dev";
  res.Environment = "int";
  return res;
}

// An empty optional becomes a null pointer for the footer, which is not the same case as an empty
// map.
struct FooterCase {
  const char* what;
  std::optional<FlagMap> flags;
  std::string modeCell;  // mode word and padding before the closing asterisk
};

// Only a Canary flag that holds the boolean false gives Prod. A missing flag, the text "false" or
// no map at all gives Canary. Both words are padded to 8 columns, so the line stays at 80.
TEST_F(ConsoleGeometry, FooterModeWordAndColumns) {
  const FooterCase cases[] = {
      {"canary false", FlagMap{{"Canary", false}}, "Prod    *"},
      {"canary true", FlagMap{{"Canary", true}}, "Canary  *"},
      {"canary missing", FlagMap{}, "Canary  *"},
      {"canary not boolean", FlagMap{{"Canary", std::string("false")}}, "Canary  *"},
      {"no map", std::nullopt, "Canary  *"},
  };
  for (const auto& c : cases) {
    test::ConsoleCapture console;
    Footer(sessionFor("Mario Rossi"), c.flags ? &*c.flags : nullptr);
    const auto lines = linesOf(console.out());
    ASSERT_EQ(lines.size(), 3u) << c.what;
    EXPECT_EQ(console.out().find('\x1b'), std::string::npos);
    EXPECT_EQ(lines[0], "* User Mario Rossi" + std::string(34, ' ') + "* Version 25050902/" + c.modeCell)
        << c.what;
    EXPECT_EQ(lines[0].size(), 80u);
    EXPECT_EQ(lines[1], "* Sprint KEEPUP-S12" + std::string(33, ' ') + "* Cluster dev" +
                            std::string(14, ' ') + "*");
    EXPECT_EQ(lines[2], "* Sprint Mono MONO-S12" + std::string(30, ' ') + "* Environment int" +
                            std::string(35, ' '));
    // The last line has no closing asterisk and is padded beyond the other two: 52 columns, 17 of
    // text and 35 blanks.
    EXPECT_EQ(lines[2].size(), 104u);
    for (const auto& line : lines) EXPECT_EQ(line[52], '*') << c.what;
  }
}

TEST_F(ConsoleGeometry, FooterWithEmptyNomePadsFortyFiveBlanks) {
  // This first text is rendered while the colours are still set; the second, after the blanking,
  // is the one whose columns can be counted.
  const std::string footer = renderFooter(sessionFor(""), nullptr);
  libraryColors().blank();
  EXPECT_EQ(linesOf(renderFooter(sessionFor(""), nullptr))[0].substr(0, 53),
            "* User " + std::string(45, ' ') + "*");
  EXPECT_NE(footer.find("\x1b[33m"), std::string::npos);  // coloured before the blanking
}

// A name of 50 letters exceeds the 45 columns left for it, so the asterisk follows directly and
// moves to the right. The value is neither cut nor wrapped.
TEST_F(ConsoleGeometry, OverlongValuesGetNoPadding) {
  LoginRes res = sessionFor(std::string(50, 'N'));
  res.Environment = std::string(40, 'E');
  libraryColors().blank();
  const auto lines = linesOf(renderFooter(res, nullptr));
  EXPECT_EQ(lines[0].substr(0, 59), "* User " + std::string(50, 'N') + "* ");
  EXPECT_EQ(lines[2].substr(52), "* Environment " + std::string(40, 'E'));
}

// Header blanks the library table and the next call blanks the command table, so the red of KO
// must not depend on either.
TEST_F(ConsoleGeometry, TaskErrorStaysRedAfterBlanking) {
  test::ConsoleCapture console;
  Header("x", "y", "1");
  commandColors().blank();
  EXPECT_EQ(taskError(), "\x1b[31mKO\x1b[0m");
}

}  // namespace
}  // namespace vorla::console
