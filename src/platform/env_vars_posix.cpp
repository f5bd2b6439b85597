#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "platform/env_vars.h"

extern char** environ;

namespace vorla::platform {

void setEnv(const std::string& name, const std::string& value, bool overwrite) {
  ::setenv(name.c_str(), value.c_str(), overwrite ? 1 : 0);
}

void unsetEnv(const std::string& name) { ::unsetenv(name.c_str()); }

// setenv looks through the whole environment and grows it by one entry on each
// call, so many variables are added as one new environment array instead. The
// array and its strings stay alive for the rest of the process, as setenv's do.
void setEnvIfUnset(const std::vector<std::pair<std::string, std::string>>& variables) {
  std::unordered_set<std::string_view> present;
  size_t count = 0;
  for (char** entry = environ; entry && *entry; ++entry, ++count) {
    std::string_view text(*entry);
    present.insert(text.substr(0, text.find('=')));
  }
  std::vector<const std::pair<std::string, std::string>*> added;
  for (const auto& variable : variables)
    if (!present.count(variable.first)) added.push_back(&variable);
  if (added.empty()) return;

  char** grown = static_cast<char**>(std::malloc((count + added.size() + 1) * sizeof(char*)));
  if (!grown) return;
  if (count) std::memcpy(grown, environ, count * sizeof(char*));
  size_t at = count;
  for (const auto* variable : added) {
    std::string entry = variable->first + "=" + variable->second;
    grown[at++] = ::strdup(entry.c_str());
  }
  grown[at] = nullptr;
  environ = grown;
}

}  // namespace vorla::platform
