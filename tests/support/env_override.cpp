#include "support/env_override.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace vorla::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vorla-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& content) const {
  const auto file = path_ / name;
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

EnvOverride::~EnvOverride() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
    else ::unsetenv(it->first.c_str());
  }
}

void EnvOverride::remember(const std::string& name) {
  const char* old = std::getenv(name.c_str());
  saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
}

void EnvOverride::set(const std::string& name, std::optional<std::string> value) {
  if (!value) return unset(name);
  remember(name);
  ::setenv(name.c_str(), value->c_str(), 1);
}

void EnvOverride::unset(const std::string& name) {
  remember(name);
  ::unsetenv(name.c_str());
}

void EnvOverride::homeIn(const std::filesystem::path& dir) {
  set("HOME", dir.string());
  set("USERPROFILE", dir.string());
  set("HOMEDRIVE", "");
  set("HOMEPATH", dir.string());
}

}  // namespace vorla::test
