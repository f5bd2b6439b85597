/*
 * Reads a whole file at once by streaming its buffer into a string.
 */
#include "support/file_text.h"

#include <fstream>
#include <sstream>

namespace vorla::test {

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace vorla::test
