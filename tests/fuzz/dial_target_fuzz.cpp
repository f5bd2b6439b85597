// The devops target check and the host taken out of a URL, on any text.
#include <cstdint>
#include <string>

#include "session/dial_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!vorla::dialTargetProblem(text)) {
    for (char c : text)
      if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '@') __builtin_trap();
  }
  (void)vorla::dialTargetProblem(vorla::hostOfAuthority(text) + ":50051");
  return 0;
}
