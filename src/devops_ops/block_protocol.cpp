#include "devops_ops/block_protocol.h"

namespace vorla::devops_ops {
namespace {

constexpr std::string_view kStart = "_##START##_";
constexpr std::string_view kStop = "_##STOP##_";
constexpr std::string_view kEndJob = "_##ENDJOB##_";

// Removes every occurrence in one left-to-right pass; what the removal joins
// together is not looked at again.
std::string removeAll(const std::string& text, std::string_view marker) {
  std::string result;
  size_t from = 0;
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, from)) {
    result.append(text, from, at - from);
    from = at + marker.size();
  }
  result.append(text, from, std::string::npos);
  return result;
}

bool contains(const std::string& line, std::string_view marker) {
  return line.find(marker) != std::string::npos;
}

}  // namespace

std::string feedLogLine(BlockState& state, const std::string& line) {
  std::string shown;
  if (line.starts_with(kStart)) {
    state.block.clear();
    state.collecting = true;
  }
  if (state.collecting) state.block += line + "\n";
  if (contains(line, kStop)) {
    // The cleaned block stays open: a later STOP before a new START prints
    // it again with the lines that arrived in between.
    state.block = removeAll(removeAll(state.block, kStop), kStart);
    state.collecting = true;
    shown += " + " + state.block;
  }
  if (contains(line, kEndJob)) shown += finishedBoxText();
  return shown;
}

std::string renderLogLines(const std::vector<std::string>& lines) {
  BlockState state;
  std::string text;
  for (const auto& line : lines) text += feedLogLine(state, line);
  return text;
}

std::string finishedBoxText() {
  const std::string stars(82, '*');
  const std::string empty = "*" + std::string(80, ' ') + "*\n";
  return "\n\n" + stars + "\n" + empty + "*" + std::string(25, ' ') + "The job has finished" +
         std::string(35, ' ') + "*\n" + empty + stars + "\n\n\n";
}

}  // namespace vorla::devops_ops
