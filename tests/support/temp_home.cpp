#include "support/temp_home.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/env_vars.h"

namespace vorla::test {

ScopedEnv::~ScopedEnv() {
  for (const auto& [name, value] : saved_) {
    if (value) platform::setEnv(name, *value);
    else platform::unsetEnv(name);
  }
}

void ScopedEnv::set(const std::string& name, std::optional<std::string> value) {
  if (!saved_.count(name)) {
    const char* old = std::getenv(name.c_str());
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  if (value) platform::setEnv(name, *value);
  else platform::unsetEnv(name);
}

TempHome::TempHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vorla-home-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  env_.set("HOME", path_.string());
  for (const char* name : {"HOMEDRIVE", "HOMEPATH", "USERPROFILE", "Host", "Env"}) env_.set(name, std::nullopt);
}

TempHome::~TempHome() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempHome::writeFile(const std::string& name, const std::string& content) const {
  std::filesystem::create_directories(programHome());
  std::ofstream(programHome() / name, std::ios::binary) << content;
}

}  // namespace vorla::test
