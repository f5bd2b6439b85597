#pragma once
// Runs a piece of the program with its console swapped for buffers and
// scripted keys, and collects what it printed and how it ended.
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace vorla::test {

struct Captured {
  std::string out;
  std::string err;
  std::optional<int> exitStatus;  // set when the code ended the process
};

Captured capture(const std::function<void()>& body, const std::string& keys = "");

}  // namespace vorla::test
