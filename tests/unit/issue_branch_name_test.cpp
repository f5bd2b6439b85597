// The summary part of an issue branch name: one "-" per code point that is
// not an ASCII letter, digit or "_", one "-" per byte that is not UTF-8.
#include <gtest/gtest.h>

#include "scm/issue_check.h"

namespace {

struct NameCase {
  const char* name;
  std::string summary;
  std::string expected;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class BranchSafeSummary : public ::testing::TestWithParam<NameCase> {};

TEST_P(BranchSafeSummary, ReplacesEachOtherCharacterByOneDash) {
  EXPECT_EQ(vorla::branchSafeSummary(GetParam().summary), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Summaries, BranchSafeSummary,
    ::testing::Values(NameCase{"punctuationRuns", "Fix login page (v2)", "Fix-login-page--v2-"},
                      NameCase{"accentedLetter", "Login: caf\xC3\xA9", "Login--caf-"},
                      NameCase{"emoji", "Go \xF0\x9F\x9A\x80!", "Go---"},
                      NameCase{"combiningAccent", "e\xCC\x81t\xC3\xA9", "e-t-"},
                      NameCase{"invalidBytes", "a\xFF\xFE" "b", "a--b"},
                      NameCase{"cutShortSequence", "x\xE2\x82", "x--"},
                      NameCase{"overlongAndSurrogate", "\xC0\xAF|\xED\xA0\x80", "------"},
                      NameCase{"empty", "", ""},
                      NameCase{"trailingPunctuation", "Done...", "Done---"},
                      NameCase{"underscoreKept", "snake_case 42", "snake_case-42"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
