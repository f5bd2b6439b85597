#include <cstdlib>

#include "platform/home_dir.h"

namespace vorla::platform {
namespace {
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
}  // namespace

std::string UserHomeDir() {
  std::string home = env("HOMEDRIVE") + env("HOMEPATH");
  if (home.empty()) home = env("USERPROFILE");
  if (home.empty()) home = env("HOME");
  return home;
}

}  // namespace vorla::platform
