#pragma once
// The user's home directory.
#include <string>

namespace vorla::platform {

// HOMEDRIVE immediately followed by HOMEPATH; when that is empty, USERPROFILE.
// On systems that set none of them (Linux, macOS), HOME.
std::string UserHomeDir();

}  // namespace vorla::platform
