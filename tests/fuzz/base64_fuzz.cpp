// Standard base64 decoding of any text, and encoding round trips.
#include <cstdint>
#include <string>

#include "util/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  (void)vorla::util::base64Decode(text, &error);
  auto back = vorla::util::base64Decode(vorla::util::base64Encode(text), &error);
  if (!back || *back != text) __builtin_trap();
  return 0;
}
