#pragma once
// Texts written as words of a POSIX shell command line.
#include <string>
#include <string_view>

namespace vorla {

// Always in single quotes; a quote inside is written as '\''.
std::string shellQuoted(std::string_view text);

// As it stands when the shell would read it back unchanged (letters, digits
// and _@%+=:,./-), in single quotes otherwise; the empty text gives ''.
std::string shellWord(std::string_view text);

}  // namespace vorla
