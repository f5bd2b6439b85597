#pragma once
// Where the running program's executable lies.
#include <string>

namespace vorla::platform {

// The directory of the running executable (UTF-8, no trailing separator); ""
// when it cannot be found.
std::string executableDir();

}  // namespace vorla::platform
