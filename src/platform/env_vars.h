#pragma once
// Writing the process environment (reading is std::getenv everywhere).
#include <string>

namespace vorla::platform {

// Sets `name`; when `overwrite` is false an already-set variable keeps its value.
void setEnv(const std::string& name, const std::string& value, bool overwrite = true);
void unsetEnv(const std::string& name);

}  // namespace vorla::platform
