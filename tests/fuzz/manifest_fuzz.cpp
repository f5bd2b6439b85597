// Manifest values: a text written as a YAML scalar reads back with yaml-cpp as
// the same string, and a whole manifest keeps its name, image, variable lines,
// work folder and sync line as given.
#include <fuzzer/FuzzedDataProvider.h>
#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <string>

#include "util/yaml_scalar.h"
#include "workstation/manifest.h"

namespace {

std::string readBack(const std::string& yaml, const char* key) {
  return YAML::Load(yaml)[key].as<std::string>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string value = in.ConsumeRandomLengthString(256);
  if (readBack("v: " + vorla::util::yamlScalar(value) + "\n", "v") != value) __builtin_trap();

  vorla::workstation::ManifestInput manifest;
  manifest.userLogin = in.ConsumeRandomLengthString(32);
  manifest.registryHost = "registry.example.com";
  manifest.registryProject = in.ConsumeRandomLengthString(32);
  manifest.pod.Docker = in.ConsumeRandomLengthString(32);
  manifest.pod.Workdir = in.ConsumeRandomLengthString(64);
  const std::string name = in.ConsumeRandomLengthString(32);
  manifest.variables[name] = in.ConsumeRemainingBytesAsString();
  const std::string nameKey = manifest.userLogin + "-" + manifest.pod.Docker;

  const YAML::Node doc = YAML::Load(vorla::workstation::renderManifest(manifest));
  const YAML::Node dev = doc["dev"][nameKey];
  if (!dev.IsMap()) __builtin_trap();
  if (dev["image"].as<std::string>() !=
      "registry.example.com/" + manifest.registryProject + "/" + manifest.pod.Docker + "@")
    __builtin_trap();
  if (dev["environment"][2].as<std::string>() != name + "=" + manifest.variables[name]) __builtin_trap();
  if (dev["workdir"].as<std::string>() != manifest.pod.Workdir) __builtin_trap();
  if (dev["sync"][0].as<std::string>() != "./src/:" + manifest.pod.Workdir) __builtin_trap();
  return 0;
}
