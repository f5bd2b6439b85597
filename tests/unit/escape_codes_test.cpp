#include <gtest/gtest.h>

#include <sstream>

#include "console/escape_codes.h"

namespace vorla::console {
namespace {

TEST(EscapeCodes, DecisionFromTheEnvironmentAndTheTerminal) {
  struct Case {
    const char* noColor;
    const char* force;
    bool terminal;
    EscapeCodes expected;
  } cases[] = {
      {nullptr, nullptr, true, EscapeCodes::All},
      {nullptr, nullptr, false, EscapeCodes::None},
      {"", nullptr, true, EscapeCodes::All},  // an empty NO_COLOR counts as unset
      {"1", nullptr, true, EscapeCodes::NoColours},
      {"1", nullptr, false, EscapeCodes::None},
      {nullptr, "1", false, EscapeCodes::All},
      {"1", "1", true, EscapeCodes::All},
      {nullptr, "0", false, EscapeCodes::None},
      {nullptr, "", false, EscapeCodes::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(escapeCodesFor(c.noColor, c.force, c.terminal), c.expected)
        << (c.noColor ? c.noColor : "-") << " " << (c.force ? c.force : "-") << " " << c.terminal;
}

// Writes the pieces one write each, as the widgets and the spinner do.
std::string filtered(EscapeCodes mode, const std::vector<std::string>& pieces) {
  std::ostringstream target;
  {
    std::ostream stream(target.rdbuf());
    EscapeFilterGuard guard(stream, mode);
    for (const auto& piece : pieces) stream << piece;
    stream << std::flush;
  }
  return target.str();
}

TEST(EscapeCodes, FilterLeavesOutWhatTheModeExcludes) {
  const std::string chosen = "\x1b[33m* \x1b[0m\x1b[2mMicroservice:\x1b[0m   \x1b[32mpay01\x1b[0m\n";
  const std::string redraw = "\x1b[?25l\x1b[5A\r\x1b[J\x1b[36mrow\x1b[0m\x1b[?25h";
  struct Case {
    const char* what;
    EscapeCodes mode;
    std::vector<std::string> pieces;
    std::string expected;
  } cases[] = {
      {"all passes untouched", EscapeCodes::All, {chosen, redraw}, chosen + redraw},
      {"none drops colours", EscapeCodes::None, {chosen}, "* Microservice:   pay01\n"},
      {"none drops cursor codes", EscapeCodes::None, {redraw}, "\rrow"},
      {"no colours keeps cursor codes", EscapeCodes::NoColours, {redraw},
       "\x1b[?25l\x1b[5A\r\x1b[J" "row\x1b[?25h"},
      {"a sequence split across writes", EscapeCodes::None, {"a\x1b", "[3", "3mb\x1b[", "0m"}, "ab"},
      {"a two-byte sequence", EscapeCodes::None, {"x\x1b" "7y"}, "xy"},
      {"plain text with brackets", EscapeCodes::None, {"[OK] 50% m\n"}, "[OK] 50% m\n"},
      {"the red failure mark", EscapeCodes::NoColours, {"\x1b[31mKO\x1b[0m"}, "KO"},
  };
  for (const auto& c : cases) EXPECT_EQ(filtered(c.mode, c.pieces), c.expected) << c.what;
}

TEST(EscapeCodes, GuardRestoresTheStreamBuffer) {
  std::ostringstream target;
  std::ostream stream(target.rdbuf());
  {
    EscapeFilterGuard guard(stream, EscapeCodes::None);
    EXPECT_NE(stream.rdbuf(), target.rdbuf());
    stream << "\x1b[33mfiltered\x1b[0m ";
  }
  EXPECT_EQ(stream.rdbuf(), target.rdbuf());
  stream << "\x1b[33mraw";
  EXPECT_EQ(target.str(), "filtered \x1b[33mraw");
}

}  // namespace
}  // namespace vorla::console
