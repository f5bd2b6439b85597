/*
 * Runs code under a captured console, turns a ProcessExit into a status while other exceptions
 * pass through, and strips terminal sequences from text.
 */
#include "support/console_capture.h"

#include "console/process_exit.h"

namespace vorla::test {

std::optional<int> exitStatusOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProcessExit& e) {
    return e.status;
  }
  return std::nullopt;
}

std::string stripAnsi(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\x1b') {
      plain += text[i];
      continue;
    }
    // ESC [ parameters final-byte
    if (i + 1 < text.size() && text[i + 1] == '[') {
      // The outer loop's own step then passes the final byte, so ESC[31mKO gives KO. A sequence
      // cut short ends the text.
      i += 2;
      while (i < text.size() && !(text[i] >= '@' && text[i] <= '~')) ++i;
    }
  }
  return plain;
}

Captured capture(const std::function<void()>& body, const std::string& keys) {
  Captured result;
  ConsoleCapture console(keys);
  result.exitStatus = exitStatusOf(body);
  result.out = console.out();
  result.err = console.err();
  return result;
}

}  // namespace vorla::test
