// The reports the git executable draws while it clones: read from each drawn
// line, the stream cut into drawn lines however it comes, and the output left
// for an error text once the reports are taken out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "scm/git_progress_report.h"

using namespace vorla::scm;
using Phase = GitProgressReport::Phase;

namespace {

// The 1.20 MiB case expects kMiB + kMiB / 5 = 1048576 + 209715 = 1258291, which is 1.2 * 1048576 =
// 1258291.2 with the fraction cut off.
constexpr std::uint64_t kMiB = 1 << 20;

TEST(GitProgressReport, ReadsTheObjectsAndDeltasGitDraws) {
  struct Case {
    const char* line;
    std::optional<Phase> phase;  // nullopt: not a report
    // Counts may use the full 64 bits: 18446744073709551615 is 2^64 - 1 and is read, while one
    // more makes the whole line no report.
    std::uint64_t done = 0, total = 0;
    // Stays nullopt when the line draws no size, and also when the size does not fit: 17179869184
    // GiB is 2^34 * 2^30 = 2^64 bytes, one too many. Unlike a count that overflows, this loses
    // only the size and keeps the report.
    std::optional<std::uint64_t> bytes = std::nullopt;
  } cases[] = {
      {"Receiving objects:  45% (450/1000), 1.20 MiB | 300.00 KiB/s", Phase::receiving, 450, 1000, kMiB + kMiB / 5},
      {"Receiving objects:   0% (1/1000)", Phase::receiving, 1, 1000},
      {"Receiving objects: 100% (3/3), 512 bytes | 512.00 KiB/s, done.", Phase::receiving, 3, 3, 512},
      {"Receiving objects: 100% (1/1), 1 byte | 0 bytes/s, done.", Phase::receiving, 1, 1, 1},
      {"Receiving objects: 100% (9/9), 2.00 GiB | 1.50 MiB/s, done.      ", Phase::receiving, 9, 9, 2ull << 30},
      {"Receiving objects: 100% (3/3), done.", Phase::receiving, 3, 3},
      {"Resolving deltas:  30% (30/100)", Phase::resolving, 30, 100},
      {"Resolving deltas: 100% (100/100), done.", Phase::resolving, 100, 100},
      {"Receiving objects: 100% (18446744073709551615/18446744073709551615)", Phase::receiving,
       18446744073709551615ull, 18446744073709551615ull},
      {"Receiving objects: 100% (3/3), 17179869184.00 GiB | 1 KiB/s", Phase::receiving, 3, 3},  // size too big
      // Anything else is no report.
      {"Receiving objects: 100% (18446744073709551616/18446744073709551616)", std::nullopt},
      {"Receiving objects:  50% (5/3)", std::nullopt},
      {"Receiving objects: 450% (1/2)", std::nullopt},
      {"Receiving objects: 45% (450/", std::nullopt},
      {"Receiving objects: 45% (450/1000) junk", std::nullopt},
      {"Receiving objects:", std::nullopt},
      {"remote: Counting objects: 100% (5/5), done.", std::nullopt},
      {"Updating files: 100% (3/3), done.", std::nullopt},
      {"Cloning into '/tmp/x'...", std::nullopt},
      {"fatal: Could not read from remote repository.", std::nullopt},
      {"", std::nullopt},
      {"\xff\xfe Receiving objects: 1% (1/2)", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto report = parseGitProgress(c.line);
    // Past this check both optionals are filled or both are empty, so the skip below also keeps
    // *c.phase from being read when it is empty.
    ASSERT_EQ(report.has_value(), c.phase.has_value()) << c.line;
    if (!report) continue;
    EXPECT_EQ(report->phase, *c.phase) << c.line;
    EXPECT_EQ(report->done, c.done) << c.line;
    EXPECT_EQ(report->total, c.total) << c.line;
    EXPECT_EQ(report->bytes, c.bytes) << c.line;
  }
}

// Feeds all pieces to one DrawnLines, so the unfinished end of one piece is joined to the start of
// the next. Each view is copied into a string, so the result does not depend on how long the view
// stays valid.
std::vector<std::string> drawn(const std::vector<std::string>& pieces) {
  DrawnLines lines;
  std::vector<std::string> out;
  for (const auto& piece : pieces) lines.add(piece, [&](std::string_view line) { out.emplace_back(line); });
  return out;
}

TEST(GitProgressReport, CutsTheStreamIntoTheLinesGitDraws) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
  } cases[] = {
      {"redrawn in place", {"R 1%\rR 2%\rR 3%, done.\n"}, {"R 1%", "R 2%", "R 3%, done."}},
      {"cut anywhere", {"R ", "1", "%\r", "\rR 2", "%\n"}, {"R 1%", "R 2%"}},
      {"CR LF and empty lines give nothing empty", {"a\r\n\n\r\rb\n"}, {"a", "b"}},
      {"an unended line is not handed out", {"a\rpartial"}, {"a"}},
      {"nothing", {""}, {}},
  };
  // In "cut anywhere" the first three pieces join into "R 1%", ended by the CR. The CR that opens
  // the fourth piece then ends an empty line, which is dropped, and "R 2" waits for the "%" and LF
  // of the last piece.
  for (const auto& c : cases) EXPECT_EQ(drawn(c.pieces), c.lines) << c.name;
}

TEST(GitProgressReport, DropsALineLongerThanTheBoundAndGoesOn) {
  const std::string endless(4 * DrawnLines::kMaxLine, 'x');
  const std::string longest(DrawnLines::kMaxLine, 'y');
  // Both endless pieces and "tail" form one line, as no line end comes before the CR after "tail".
  // All of it is dropped, not just the part over the bound, and reading starts afresh at "next".
  EXPECT_EQ(drawn({endless, endless, "tail\rnext\r"}), std::vector<std::string>{"next"});
  // The bound is inclusive: a line of exactly kMaxLine characters is still handed out.
  EXPECT_EQ(drawn({longest + "\n"}), std::vector<std::string>{longest});
}

TEST(GitProgressReport, LeavesTheMessagesOfAFailedCloneWithoutTheReports) {
  const std::string output =
      "Cloning into '/w/.repo.partial-1-0'...\n"
      "remote: Enumerating objects: 5, done.\n"
      "remote: Counting objects:  50% (1/2)\rremote: Counting objects: 100% (2/2), done.        \n"
      "remote: Total 5 (delta 0), reused 0 (delta 0), pack-reused 0\n"
      "Receiving objects:  40% (2/5)\rReceiving objects: 100% (5/5), 1.00 KiB | 1.00 MiB/s, done.\n"
      "Resolving deltas: 100% (1/1), done.\n"
      "remote: Repository is read-only\n"
      "fatal: the remote end hung up unexpectedly\r\n"
      "Updating files: 100% (3/3), done.\n";
  // The "remote: " prefix does not decide what goes: the server's counting and total lines are
  // removed, its read-only message stays. "Updating files" goes too, although parseGitProgress
  // gives no report for it. The CR LF after the fatal line comes out as a plain LF.
  EXPECT_EQ(withoutProgress(output),
            "Cloning into '/w/.repo.partial-1-0'...\n"
            "remote: Repository is read-only\n"
            "fatal: the remote end hung up unexpectedly\n");
}

}  // namespace
