#include <cstdlib>

#include "platform/env_vars.h"

namespace vorla::platform {

void setEnv(const std::string& name, const std::string& value, bool overwrite) {
  if (!overwrite && std::getenv(name.c_str()) != nullptr) return;
  ::_putenv_s(name.c_str(), value.c_str());
}

// An empty value removes the variable on this system.
void unsetEnv(const std::string& name) { ::_putenv_s(name.c_str(), ""); }

}  // namespace vorla::platform

namespace vorla::platform {

void setEnvIfUnset(const std::vector<std::pair<std::string, std::string>>& variables) {
  for (const auto& [name, value] : variables) setEnv(name, value, false);
}

}  // namespace vorla::platform
