// Manifest values: a UTF-8 text written as a YAML scalar reads back with
// yaml-cpp as the same string (never plain when another reader would take it
// for a boolean, a number or null), and a whole manifest keeps its name,
// image, variable lines, work folder and sync line as given.
#include <fuzzer/FuzzedDataProvider.h>
#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <string>

#include "util/yaml_scalar.h"
#include "utf8_text.h"
#include "workstation/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string value = in.ConsumeRandomLengthString(256);
  if (!vorla::fuzz::isUtf8(value)) return 0;
  const YAML::Node written = YAML::Load("v: " + vorla::util::yamlScalar(value) + "\n")["v"];
  if (written.as<std::string>() != value) __builtin_trap();
  static const char* const kOtherTypes[] = {"true", "yes", "on",   "no", "off", "null", "~",
                                            "8080", "0755", "1:20", "<<", "1e3", ".inf"};
  for (const char* other : kOtherTypes)
    if (value == other && written.Tag() == "?") __builtin_trap();

  vorla::workstation::ManifestInput manifest;
  manifest.userLogin = in.ConsumeRandomLengthString(32);
  manifest.registryHost = "registry.example.com";
  manifest.registryProject = in.ConsumeRandomLengthString(32);
  manifest.pod.Docker = in.ConsumeRandomLengthString(32);
  manifest.pod.Workdir = in.ConsumeRandomLengthString(64);
  const std::string name = in.ConsumeRandomLengthString(32);
  manifest.variables[name] = in.ConsumeRemainingBytesAsString();
  const std::string nameKey = manifest.userLogin + "-" + manifest.pod.Docker;
  for (const std::string& text : {manifest.userLogin, manifest.registryProject, manifest.pod.Docker,
                                  manifest.pod.Workdir, name, manifest.variables[name]})
    if (!vorla::fuzz::isUtf8(text)) return 0;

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
