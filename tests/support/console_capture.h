#pragma once
// In-process console for tests: captures standard output and error, feeds
// scripted key bytes, and runs code that may end the process.
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "console/io.h"

namespace vorla::test {

class ConsoleCapture {
 public:
  explicit ConsoleCapture(std::string keys = "", bool outputIsTerminal = false)
      : redirect_(out_, err_, std::make_unique<io::ScriptedKeys>(std::move(keys)),
                  outputIsTerminal) {}

  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }

 private:
  std::ostringstream out_;
  std::ostringstream err_;
  io::Redirect redirect_;
};

// Runs body; the exit status when it ended the process, nullopt when it returned.
std::optional<int> exitStatusOf(const std::function<void()>& body);

// Runs body with a captured console fed `keys`; what it printed and how it ended.
struct Captured {
  std::string out;
  std::string err;
  std::optional<int> exitStatus;  // set when the code ended the process
};
Captured capture(const std::function<void()>& body, const std::string& keys = "");

// The text without ANSI escape sequences.
std::string stripAnsi(const std::string& text);

}  // namespace vorla::test
