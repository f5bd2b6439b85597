// URL and query building: a value's percent-encoding holds only unreserved
// characters and escapes and decodes back to the value; a query built on a
// fixed base keeps the base, holds no blank, control byte or "#", and each
// parameter decodes back to what was given.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "net/url.h"

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// The decoded text; traps on a malformed escape or a character that should
// have been escaped ("=" and "&" only where the caller allows them).
std::string decoded(const std::string& text, bool plusIsSpace) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size()) __builtin_trap();
      const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi < 0 || lo < 0) __builtin_trap();
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (plusIsSpace && c == '+') {
      out += ' ';
    } else if (unreserved(c)) {
      out += c;
    } else {
      __builtin_trap();
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string first = in.ConsumeRandomLengthString(256);
  const std::string second = in.ConsumeRemainingBytesAsString();

  if (decoded(vorla::net::percentEncode(first), false) != first) __builtin_trap();
  const std::string form = vorla::net::formBody({{first, second}});
  const size_t eq = form.find('=');
  if (eq == std::string::npos || decoded(form.substr(0, eq), false) != first ||
      decoded(form.substr(eq + 1), false) != second)
    __builtin_trap();

  const std::string base = "https://api.example.com/v1/list";
  auto url = vorla::net::urlWithQuery(base, {{"name", first}, {"q", second}});
  if (!url.ok()) return 0;  // refused as a whole, never sent cut short
  const std::string& text = url.value();
  if (text.rfind(base + "?name=", 0) != 0) __builtin_trap();
  const size_t amp = text.find("&q=");
  if (amp == std::string::npos) __builtin_trap();
  const std::string name = text.substr(base.size() + 6, amp - base.size() - 6);
  if (decoded(name, true) != first || decoded(text.substr(amp + 3), true) != second) __builtin_trap();
  return 0;
}
