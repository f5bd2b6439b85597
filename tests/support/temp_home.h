#pragma once
// A throw-away home directory for one test: HOME points at a fresh temporary
// directory, the Windows home variables are unset, and Host/Env (plus any
// other variable the test names) are restored when the test ends.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorla::test {

class ScopedEnv {
 public:
  ScopedEnv() = default;
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  // Sets (value) or unsets (nullopt) a variable, remembering its first value.
  void set(const std::string& name, std::optional<std::string> value);

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path programHome() const { return path_ / ".vorlasdk"; }
  // Writes <home>/.vorlasdk/<name>.
  void writeFile(const std::string& name, const std::string& content) const;
  ScopedEnv& env() { return env_; }

 private:
  std::filesystem::path path_;
  ScopedEnv env_;
};

}  // namespace vorla::test
