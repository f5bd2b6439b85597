#pragma once
// Test surroundings: a temporary directory removed afterwards, and environment
// variables set for the lifetime of an object and restored after it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorla::test {

class TempDir {
 public:
  TempDir();  // a fresh directory under the system's temporary directory
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes a file inside the directory and returns its path.
  std::filesystem::path write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

class EnvOverride {
 public:
  EnvOverride() = default;
  ~EnvOverride();  // restores every variable it changed, newest first
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

  // Sets the variable, or unsets it for std::nullopt.
  void set(const std::string& name, std::optional<std::string> value);
  void unset(const std::string& name);
  // HOME, USERPROFILE, HOMEDRIVE+HOMEPATH all pointing into dir.
  void homeIn(const std::filesystem::path& dir);

 private:
  void remember(const std::string& name);
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace vorla::test
