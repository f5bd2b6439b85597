#pragma once
// A throw-away home directory for one test: HOME points at a fresh temporary
// directory, the Windows home variables are unset, and Host/Env (plus any
// other variable the test names) are restored when the test ends.
#include <filesystem>
#include <string>

#include "support/env_override.h"

namespace vorla::test {

class TempHome {
 public:
  TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path programHome() const { return path() / ".vorlasdk"; }
  // Writes <home>/.vorlasdk/<name>.
  void writeFile(const std::string& name, const std::string& content) const;
  EnvOverride& env() { return env_; }

 private:
  TempDir dir_;
  EnvOverride env_;  // declared after dir_: restored before the directory goes
};

}  // namespace vorla::test
