#include <cctype>
#include <cstdlib>

#include "platform/home_dir.h"

namespace vorla::platform {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// "C:\Users\ada", "C:/Users/ada" or "\\server\share\ada"; "C:" alone or
// "\Users\ada" name a folder relative to a drive's current one.
bool isAbsolute(const std::string& path) {
  const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                     (path[2] == '\\' || path[2] == '/');
  return drive || path.rfind("\\\\", 0) == 0 || path.rfind("//", 0) == 0;
}

}  // namespace

std::string UserHomeDir() {
  std::string home = env("HOMEDRIVE") + env("HOMEPATH");
  if (home.empty()) home = env("USERPROFILE");
  // A relative home would put the program folder inside the working folder
  // (a cloned repository could plant its settings there).
  if (!isAbsolute(home)) home = env("USERPROFILE");
  return isAbsolute(home) ? home : "";
}

SystemHome systemHomeDir() {
  const std::string profile = env("USERPROFILE");
  return profile.empty() ? SystemHome{"", "%userprofile% is not defined"} : SystemHome{profile, ""};
}

}  // namespace vorla::platform
