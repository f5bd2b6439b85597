// The sprint job's block protocol: each case is a script of received lines and
// the exact console text it gives.
#include <gtest/gtest.h>

#include <sstream>

#include "devops_ops/block_protocol.h"

namespace vorla::devops_ops {
namespace {

struct BlockCase {
  const char* name;
  std::vector<std::string> lines;
  std::string shown;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of the struct's raw bytes.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

// Taken from the code under test, so the scripts check when the box appears; its look has a test
// of its own.
const std::string kBox = finishedBoxText();

class BlockProtocol : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockProtocol, ShowsClosedBlocksOnly) {
  EXPECT_EQ(renderLogLines(GetParam().lines), GetParam().shown);
}

// A start marker at the head of a line becomes " + ", so a space after the marker gives two spaces
// in the output. A stop prints the block collected so far plus a line break; a stop line that held
// only the marker adds an empty line before it. The block is kept until the next start, so a then
// stop, b then stop prints a twice. Removal does not rescan: taking the inner marker out of
// _##ST_##STOP##_OP##_ leaves a new _##STOP##_, which is shown as text.
INSTANTIATE_TEST_SUITE_P(
    Scripts, BlockProtocol,
    ::testing::Values(
        BlockCase{"lines outside blocks are hidden", {"preparing", "cloning", "done"}, ""},
        BlockCase{"a block prints once closed, markers removed",
                  {"preparing", "_##START##_ creating branch", "branch S11 created", "_##STOP##_"},
                  " +  creating branch\nbranch S11 created\n\n"},
        BlockCase{"a bare start line is an empty first line", {"_##START##_", "a", "_##STOP##_"}, " + \na\n\n"},
        BlockCase{"stop without a block prints the mark alone, then collects",
                  {"_##STOP##_", "later", "_##STOP##_"}, " +  + later\n\n"},
        BlockCase{"a second stop reprints the block with the new lines",
                  {"_##START##_ a", "_##STOP##_", "b", "_##STOP##_"}, " +  a\n\n +  a\n\nb\n\n"},
        BlockCase{"a new start drops the printed block",
                  {"_##START##_ a", "_##STOP##_", "_##START##_ c", "_##STOP##_"}, " +  a\n\n +  c\n\n"},
        BlockCase{"start and stop on one line", {"_##START##_x_##STOP##_"}, " + x\n"},
        BlockCase{"a closing line with the job's end prints the block, then the box",
                  {"_##START##_a", "b _##STOP##_ _##ENDJOB##_"}, " + a\nb  _##ENDJOB##_\n" + kBox},
        BlockCase{"each end of job prints the box", {"_##ENDJOB##_", "x", "end _##ENDJOB##_"}, kBox + kBox},
        BlockCase{"a block still open at the end is dropped", {"_##START##_a", "b"}, ""},
        BlockCase{"markers are case-sensitive", {"_##start##_ a", "_##stop##_"}, ""},
        BlockCase{"a start marker inside the line starts nothing", {"x _##START##_", "y", "_##STOP##_"}, " + "},
        BlockCase{"removal is one pass", {"_##START##_", "_##ST_##STOP##_OP##_"}, " + \n_##STOP##_\n"}));

TEST(BlockProtocol, FinishedBoxIsFiveLinesOf82) {
  ASSERT_EQ(kBox.substr(0, 2), "\n\n");
  ASSERT_EQ(kBox.substr(kBox.size() - 3), "\n\n\n");
  // Drops the two leading line breaks and two of the three closing ones. The last row keeps its
  // own, so getline gives five rows and no empty sixth.
  std::istringstream box(kBox.substr(2, kBox.size() - 4));
  std::vector<std::string> lines;
  for (std::string line; std::getline(box, line);) lines.push_back(line);
  const std::string stars(82, '*'), empty = "*" + std::string(80, ' ') + "*";
  // The text row adds up to the same width: 1 + 25 + 20 + 35 + 1 = 82.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       stars, empty, "*" + std::string(25, ' ') + "The job has finished" + std::string(35, ' ') + "*",
                       empty, stars}));
}

}  // namespace
}  // namespace vorla::devops_ops
