// The sprint job's block markers on any series of lines: only a line with a
// stop or end marker shows anything, a shown block starts with " + ", and
// feeding line by line gives the same text as the whole series.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devops_ops/block_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<std::string> lines;
  while (in.remaining_bytes() > 0 && lines.size() < 64) lines.push_back(in.ConsumeRandomLengthString(256));

  vorla::devops_ops::BlockState state;
  std::string whole;
  for (const std::string& line : lines) {
    const std::string shown = vorla::devops_ops::feedLogLine(state, line);
    const bool stop = line.find("_##STOP##_") != std::string::npos;
    const bool end = line.find("_##ENDJOB##_") != std::string::npos;
    if (!stop && !end && !shown.empty()) __builtin_trap();
    if (stop && shown.rfind(" + ", 0) != 0) __builtin_trap();
    if (end && shown.find("The job has finished") == std::string::npos) __builtin_trap();
    whole += shown;
  }
  if (vorla::devops_ops::renderLogLines(lines) != whole) __builtin_trap();
  return 0;
}
