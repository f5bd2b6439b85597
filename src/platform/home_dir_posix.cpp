/*
 * Finds the home directory from environment variables; UserHomeDir also falls back to the password
 * database, while systemHomeDir reads HOME alone.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/home_dir.h"

namespace vorla::platform {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string passwordDatabaseHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it names no size; 16384 bytes are used then.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // A user without an entry gives result 0 with found still null, so both are checked. The strings
  // lie in buffer, so the path is copied out on return.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir) {
    return "";
  }
  return found->pw_dir;
}

}  // namespace

std::string UserHomeDir() {
  std::string home = env("HOMEDRIVE") + env("HOMEPATH");
  if (home.empty()) home = env("USERPROFILE");
  if (home.empty()) home = env("HOME");
  // A relative home would put the program folder inside the working folder
  // (a cloned repository could plant its settings there).
  if (!isAbsolute(home)) home = passwordDatabaseHome();
  return isAbsolute(home) ? home : "";
}

SystemHome systemHomeDir() {
  const std::string home = env("HOME");
  return home.empty() ? SystemHome{"", "$HOME is not defined"} : SystemHome{home, ""};
}

}  // namespace vorla::platform
