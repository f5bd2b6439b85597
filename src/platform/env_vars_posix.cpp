#include <cstdlib>

#include "platform/env_vars.h"

namespace vorla::platform {

void setEnv(const std::string& name, const std::string& value, bool overwrite) {
  ::setenv(name.c_str(), value.c_str(), overwrite ? 1 : 0);
}

void unsetEnv(const std::string& name) { ::unsetenv(name.c_str()); }

}  // namespace vorla::platform
