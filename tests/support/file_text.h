#pragma once
// Reading back what a test or the code under test wrote.
#include <filesystem>
#include <string>

namespace vorla::test {

// The whole content of a file; "" when it cannot be read.
std::string readText(const std::filesystem::path& file);

}  // namespace vorla::test
