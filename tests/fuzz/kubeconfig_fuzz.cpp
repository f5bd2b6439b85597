// The kubeconfig: whatever UTF-8 text the token and namespace hold, the
// document reads back with yaml-cpp as the same strings.
#include <fuzzer/FuzzedDataProvider.h>
#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <string>

#include "session/cluster_credentials.h"
#include "utf8_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string token = in.ConsumeRandomLengthString(256);
  const std::string nameSpace = in.ConsumeRemainingBytesAsString();
  if (!vorla::fuzz::isUtf8(token) || !vorla::fuzz::isUtf8(nameSpace)) return 0;
  const YAML::Node doc = YAML::Load(vorla::session::kubeconfigText(token, nameSpace, "https://10.0.0.1", "Q0E="));
  if (doc["users"][0]["user"]["token"].as<std::string>() != token) __builtin_trap();
  if (doc["contexts"][0]["context"]["namespace"].as<std::string>() != "dev-" + nameSpace) __builtin_trap();
  return 0;
}
