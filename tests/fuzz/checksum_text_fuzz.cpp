// The tool's published checksum text: what is taken is 64 lower-case hex
// digits, the first word of the text lower-cased, or nothing; a sum written
// the usual ways ("<sum>  <file>", upper case, a line feed, CR LF) reads back
// as itself whatever follows it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "workstation/verified_file.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void checkTaken(const std::string& text) {
  const std::string sum = vorla::workstation::checksumFromText(text);
  if (sum.empty()) return;
  if (sum.size() != 64) __builtin_trap();
  for (char c : sum)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) __builtin_trap();
  // The first word of the text, lower-cased.
  size_t i = 0;
  while (i < text.size() && blank(text[i])) ++i;
  for (size_t k = 0; k < 64; ++k)
    if (i + k >= text.size() || lower(text[i + k]) != sum[k]) __builtin_trap();
  if (i + 64 < text.size() && !blank(text[i + 64])) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  checkTaken(raw);

  FuzzedDataProvider in(data, size);
  static const char kHex[] = "0123456789abcdefABCDEF";
  std::string sum;
  for (int k = 0; k < 64; ++k) sum += kHex[in.ConsumeIntegralInRange<int>(0, 21)];
  std::string expected;
  for (char c : sum) expected += lower(c);
  const std::string lead = std::string(in.ConsumeIntegralInRange<size_t>(0, 3), ' ') +
                           (in.ConsumeBool() ? "\n" : "");
  static const char* kAfter[] = {"", "\n", "\r\n", "  vorla-tool\n", "\tvorla-tool", " *vorla-tool\r\n"};
  const std::string after = kAfter[in.ConsumeIntegralInRange<int>(0, 5)];
  const std::string text = lead + sum + after + (after.empty() ? "" : in.ConsumeRemainingBytesAsString());
  if (vorla::workstation::checksumFromText(text) != expected) __builtin_trap();
  checkTaken(text);
  // One digit more or fewer is no checksum.
  if (!vorla::workstation::checksumFromText(sum + "0").empty() ||
      !vorla::workstation::checksumFromText(sum.substr(1)).empty())
    __builtin_trap();
  return 0;
}
