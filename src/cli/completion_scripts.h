#pragma once
// The shell completion scripts, one per shell. Every word in them comes from
// the command table and the option table, never from outside input.
#include <string>

namespace vorla::cli {

std::string bashCompletion();
std::string zshCompletion();
std::string fishCompletion();
std::string powershellCompletion();

}  // namespace vorla::cli
