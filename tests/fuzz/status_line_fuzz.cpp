// The reply's header lines and status line: the kept line is the last one
// that starts a reply, and the shown status line starts with the code and
// holds no line break when the received line held none before its end.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "net/http_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const long status = in.ConsumeIntegral<long>();
  std::string kept, lastReply;
  while (in.remaining_bytes() > 0) {
    const std::string line = in.ConsumeRandomLengthString(512);
    vorla::net::keepStatusLine(kept, line);
    if (line.rfind("HTTP/", 0) == 0) lastReply = line;
  }
  if (kept != lastReply) __builtin_trap();
  const std::string shown = vorla::net::statusLineOf(kept, status);
  const std::string code = std::to_string(status);
  if (shown.rfind(code, 0) != 0) __builtin_trap();
  if (shown.size() > code.size() && shown[code.size()] != ' ') __builtin_trap();
  const size_t lineEnd = kept.find_first_of("\r\n");
  const bool oneLine = lineEnd == std::string::npos || kept.find_first_not_of("\r\n", lineEnd) == std::string::npos;
  if (oneLine && shown.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  return 0;
}
