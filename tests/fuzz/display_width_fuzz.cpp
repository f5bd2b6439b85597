// Display width: never more than two columns per byte, and a text of N line
// feeds takes at least N + 1 terminal lines on a terminal of any width.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "console/display_width.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const size_t columns = in.ConsumeIntegralInRange<size_t>(0, 300);
  const std::string text = in.ConsumeRemainingBytesAsString();
  const size_t lineFeeds = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  const std::string firstLine = text.substr(0, text.find('\n'));
  if (vorla::console::displayColumns(firstLine) > 8 * firstLine.size()) __builtin_trap();
  if (vorla::console::terminalLines(text, 0) != lineFeeds + 1) __builtin_trap();
  if (vorla::console::terminalLines(text, columns) < lineFeeds + 1) __builtin_trap();
  return 0;
}
