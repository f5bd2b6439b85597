// The kubeconfig: whatever UTF-8 text the token and namespace hold, the
// document reads back with yaml-cpp as the same strings.
#include <fuzzer/FuzzedDataProvider.h>
#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <string>

#include "session/cluster_credentials.h"

namespace {

// YAML holds Unicode text only: bytes that are not UTF-8 cannot be written.
bool isUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                                                     : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    if (length == 3 && ((c == 0xE0 && static_cast<unsigned char>(text[i + 1]) < 0xA0) ||
                        (c == 0xED && static_cast<unsigned char>(text[i + 1]) >= 0xA0)))
      return false;
    if (length == 4 && ((c == 0xF0 && static_cast<unsigned char>(text[i + 1]) < 0x90) ||
                        (c == 0xF4 && static_cast<unsigned char>(text[i + 1]) >= 0x90)))
      return false;
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string token = in.ConsumeRandomLengthString(256);
  const std::string nameSpace = in.ConsumeRemainingBytesAsString();
  if (!isUtf8(token) || !isUtf8(nameSpace)) return 0;
  const YAML::Node doc = YAML::Load(vorla::session::kubeconfigText(token, nameSpace, "https://10.0.0.1", "Q0E="));
  if (doc["users"][0]["user"]["token"].as<std::string>() != token) __builtin_trap();
  if (doc["contexts"][0]["context"]["namespace"].as<std::string>() != "dev-" + nameSpace) __builtin_trap();
  return 0;
}
