#pragma once
// The sprint job's log as the console shows it: the server marks blocks of
// lines with "_##START##_" and "_##STOP##_"; a block is printed once it is
// closed, lines outside blocks are hidden, "_##ENDJOB##_" prints the finished
// box. Pure: lines in, text out.
#include <string>
#include <vector>

namespace vorla::devops_ops {

struct BlockState {
  bool collecting = false;
  std::string block;
};

// The text to print for one received line ("" when nothing shows). Printed
// text is written as it stands: it adds no line end of its own.
std::string feedLogLine(BlockState& state, const std::string& line);

// The whole console text of a series of lines, from a fresh state.
std::string renderLogLines(const std::vector<std::string>& lines);

// Two empty lines, the five lines of the finished box, two empty lines.
std::string finishedBoxText();

}  // namespace vorla::devops_ops
