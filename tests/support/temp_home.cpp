/*
 * Points the home variables at a new temporary directory and writes program files beneath it.
 */
#include "support/temp_home.h"

#include <fstream>

namespace vorla::test {

TempHome::TempHome() {
  env_.set("HOME", path().string());
  for (const char* name : {"HOMEDRIVE", "HOMEPATH", "USERPROFILE", "Host", "Env"}) env_.unset(name);
#ifdef _WIN32
  env_.set("USERPROFILE", path().string());  // where Windows looks for the home
#endif
}

void TempHome::writeFile(const std::string& name, const std::string& content) const {
  std::filesystem::create_directories(programHome());
  // Binary mode keeps line ends as given on Windows; an earlier file of that name is overwritten.
  std::ofstream(programHome() / name, std::ios::binary) << content;
}

}  // namespace vorla::test
