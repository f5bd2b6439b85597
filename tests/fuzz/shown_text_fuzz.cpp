// Outside text for the terminal: no control character other than tab and line
// feed survives, and never ESC.
#include <cstdint>
#include <string>

#include "util/sanitize.h"
#include "net/reply_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string& shown : {vorla::util::shownText(text), vorla::util::shownLine(text),
                                   vorla::net::shownBody(std::string(text))}) {
    for (char c : shown) {
      const auto b = static_cast<unsigned char>(c);
      if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7F) __builtin_trap();
    }
  }
  for (char c : vorla::util::escapedControls(text))
    if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();
  return 0;
}
