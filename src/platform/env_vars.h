#pragma once
// Writing the process environment (reading is std::getenv everywhere).
#include <string>
#include <utility>
#include <vector>

namespace vorla::platform {

// Sets `name`; when `overwrite` is false an already-set variable keeps its value.
void setEnv(const std::string& name, const std::string& value, bool overwrite = true);
void unsetEnv(const std::string& name);

// Sets every variable of the list that is not set yet, in time linear in the
// sizes of the list and the environment. Names in the list are distinct.
void setEnvIfUnset(const std::vector<std::pair<std::string, std::string>>& variables);

}  // namespace vorla::platform
