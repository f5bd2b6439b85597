// The environment-file reader on any bytes.
#include <cstdint>

#include "util/dotenv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& [name, value] : vorla::util::parseDotenv(text)) {
    if (name.empty()) __builtin_trap();  // every name is a variable name
    (void)value;
  }
  return 0;
}
