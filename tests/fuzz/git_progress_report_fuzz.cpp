// The git executable's standard error in pieces: the drawn lines never hold a
// line end and never pass the bound, however the stream is cut they come out
// the same, a report read from one never counts past its total, and the text
// left for an error holds no carriage return.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scm/git_progress_report.h"

namespace {

std::vector<std::string> drawn(const std::string& text, size_t at) {
  vorla::scm::DrawnLines lines;
  std::vector<std::string> out;
  const auto keep = [&](std::string_view line) { out.emplace_back(line); };
  lines.add(std::string_view(text).substr(0, at), keep);
  lines.add(std::string_view(text).substr(at), keep);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorla::scm;
  FuzzedDataProvider in(data, size);
  const size_t cut = in.ConsumeIntegral<size_t>();
  const std::string text = in.ConsumeRemainingBytesAsString();

  const auto whole = drawn(text, 0);
  if (whole != drawn(text, text.empty() ? 0 : cut % text.size())) __builtin_trap();
  for (const auto& line : whole) {
    if (line.empty() || line.size() > DrawnLines::kMaxLine) __builtin_trap();
    if (line.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    if (auto report = parseGitProgress(line); report && report->done > report->total) __builtin_trap();
  }
  if (auto report = parseGitProgress(text); report && report->done > report->total) __builtin_trap();
  if (withoutProgress(text).find('\r') != std::string::npos) __builtin_trap();
  return 0;
}
