#pragma once
// Reader of environment files in the common dotenv form:
//   # comment
//   export NAME=value
//   NAME="double quoted \n with escapes"   # comment
//   NAME='single quoted, taken literally'
//   NAME=bare value   # trailing comment
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorla::util {

// The largest environment file read; a larger one is ignored with a message.
inline constexpr size_t kMaxDotenvBytes = 1024 * 1024;

// Assignments in file order. Lines without "=" or whose name is not of the form
// [A-Za-z_][A-Za-z0-9_]* are skipped; a quote never closed ends at its line.
std::vector<std::pair<std::string, std::string>> parseDotenv(std::string_view text);

// Loads the file into the process environment; a variable that is already set
// keeps its value. A missing or unreadable file, or one that is not a regular
// file, is ignored silently. Returns the warning for the user when the file is
// ignored for its size; otherwise an empty text.
std::string loadDotenv(const std::string& path);

}  // namespace vorla::util
