#include "support/temp_home.h"

#include <fstream>

namespace vorla::test {

TempHome::TempHome() {
  env_.set("HOME", path().string());
  for (const char* name : {"HOMEDRIVE", "HOMEPATH", "USERPROFILE", "Host", "Env"}) env_.unset(name);
}

void TempHome::writeFile(const std::string& name, const std::string& content) const {
  std::filesystem::create_directories(programHome());
  std::ofstream(programHome() / name, std::ios::binary) << content;
}

}  // namespace vorla::test
