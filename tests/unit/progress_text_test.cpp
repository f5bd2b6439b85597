// git's progress text: each line as it finally stood, cut into pieces
// anywhere, and a bound on the line being drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scm/progress_text.h"

using vorla::scm::ProgressText;

namespace {

// Joins what each add returns with what finish releases, so the expected text does not depend on
// which call gave it out.
std::string shown(const std::vector<std::string>& pieces) {
  ProgressText progress;
  std::string out;
  for (const auto& piece : pieces) out += progress.add(piece);
  return out + progress.finish();
}

TEST(ProgressText, ShowsEachLineAsItFinallyStood) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string expected;
  } cases[] = {
      {"redrawn", {"Receiving 10%\rReceiving 100%\n"}, "Receiving 100%\n"},
      {"CR LF ends a line, not the text", {"Counting objects: 100% (2/2), done.\r\n"}, "Counting objects: 100% (2/2), done.\n"},
      {"two CRs before the LF", {"done\r\r\n"}, "done\n"},
      {"cut anywhere", {"Count", "ing 1\r", "Counting 2", "\r", "\n"}, "Counting 2\n"},
      {"an unfinished line at the end", {"remote: x\rremote: y\r"}, "remote: y\n"},
      {"empty lines stay", {"a\n\nb\n"}, "a\n\nb\n"},
      {"nothing", {""}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.pieces), c.expected) << c.name;
}

TEST(ProgressText, KeepsAtMostTheBoundOfAnEndlessLine) {
  ProgressText progress;
  const std::string megabyte(1 << 20, 'x');
  // Nothing is returned before a line end arrives, here through 32 MiB.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(progress.add(megabyte), "");
  // The CR starts the line afresh, so the overlong text leaves no trace in it.
  EXPECT_EQ(progress.add("\rlast\n"), "last\n");
  for (int i = 0; i < 4; ++i) progress.add(megabyte);
  EXPECT_EQ(progress.finish(), std::string(ProgressText::kMaxLine, 'x') + "\n");
}

}  // namespace
