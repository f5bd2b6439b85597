#pragma once
// Reader of environment files in the common dotenv form:
//   # comment
//   export NAME=value
//   NAME="double quoted \n with escapes"   # comment
//   NAME='single quoted, taken literally'
//   NAME=bare value   # trailing comment
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorla::util {

// Assignments in file order; malformed lines (no "=", empty name) are skipped.
std::vector<std::pair<std::string, std::string>> parseDotenv(std::string_view text);

// Loads the file into the process environment; a variable that is already set
// keeps its value. A missing or unreadable file is ignored silently.
void loadDotenv(const std::string& path);

}  // namespace vorla::util
