// git's progress text in pieces: every line comes out once, as it finally
// stood, without a carriage return and never longer than the bound; how the
// text is cut into pieces changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "scm/progress_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using vorla::scm::ProgressText;
  FuzzedDataProvider in(data, size);
  const size_t cut = in.ConsumeIntegral<size_t>();
  const std::string text = in.ConsumeRemainingBytesAsString();

  ProgressText whole;
  const std::string once = whole.add(text) + whole.finish();
  ProgressText pieces;
  const size_t at = text.empty() ? 0 : cut % text.size();
  const std::string twice = pieces.add(text.substr(0, at)) + pieces.add(text.substr(at)) + pieces.finish();
  if (once != twice) __builtin_trap();

  if (once.find('\r') != std::string::npos) __builtin_trap();
  if (!once.empty() && once.back() != '\n') __builtin_trap();
  size_t lines = 0;
  for (size_t start = 0, nl; (nl = once.find('\n', start)) != std::string::npos; start = nl + 1, ++lines)
    if (nl - start > ProgressText::kMaxLine) __builtin_trap();
  const size_t feeds = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  const bool tail = !text.empty() && text.back() != '\n';
  if (lines != feeds + (tail ? 1 : 0)) __builtin_trap();
  return 0;
}
