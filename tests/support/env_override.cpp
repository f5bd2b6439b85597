/*
 * Gives a test a scratch directory and temporary changes to the process environment, both undone
 * by destructors. Changes to variables go through set or unset, which save the old value first;
 * the destructor then replays the saved values. The environment belongs to the whole process, so
 * overlapping overrides must end in the reverse order of their creation.
 */
#include "support/env_override.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/env_vars.h"

namespace vorla::test {

// A fresh name each time: create_directory fails on one that exists.
TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = base / ("vorla-test-" + std::to_string(random()));
    std::error_code ec;
    if (std::filesystem::create_directory(path_, ec)) {
      std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
      return;
    }
  }
  throw std::runtime_error("no temporary directory");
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
  // With A=1 at first, set to 2 and then to 3, the records hold 1 and 2; going backwards ends at
  // 1.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) platform::setEnv(it->first, *it->second);
    else platform::unsetEnv(it->first);
  }
}

void EnvOverride::remember(const std::string& name) {
  const char* old = std::getenv(name.c_str());
  // nullopt keeps a variable that was not set apart from one that was set but empty.
  saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
}

void EnvOverride::set(const std::string& name, std::optional<std::string> value) {
  if (!value) return unset(name);
  remember(name);
  platform::setEnv(name, *value);
}

void EnvOverride::unset(const std::string& name) {
  remember(name);
  platform::unsetEnv(name);
}

void EnvOverride::homeIn(const std::filesystem::path& dir) {
  set("HOME", dir.string());
  set("USERPROFILE", dir.string());
  set("HOMEDRIVE", "");
  set("HOMEPATH", dir.string());
}

}  // namespace vorla::test
