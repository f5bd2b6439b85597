#pragma once
// The user's home directory.
#include <string>

namespace vorla::platform {

// HOMEDRIVE immediately followed by HOMEPATH; when that is empty (on Windows
// also when it is not absolute), USERPROFILE.
// On systems that set none of them (Linux, macOS), HOME, and when HOME is unset
// or not absolute, the home of the user's entry in the password database.
// Only an absolute path is returned; "" when there is none.
std::string UserHomeDir();

// The home directory as the system's own variable names it: USERPROFILE on
// Windows, HOME elsewhere, as it stands. When it is unset or empty, `error`
// says so ("%userprofile% is not defined", "$HOME is not defined").
struct SystemHome {
  std::string path;
  std::string error;
};
SystemHome systemHomeDir();

}  // namespace vorla::platform
