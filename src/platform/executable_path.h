#pragma once
// Where the running program's executable lies.
#include <string>

namespace vorla::platform {

// The directory of the running executable; "" when it cannot be found.
std::string executableDir();

}  // namespace vorla::platform
