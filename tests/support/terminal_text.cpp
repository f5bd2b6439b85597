/*
 * Strips spinner drawing in one left-to-right scan and recognises a log stamp by comparing it with
 * a shape string. Both match exact bytes, so a bar drawn differently stays visible in the text.
 */
#include "support/terminal_text.h"

#include <cctype>
#include <string_view>

namespace vorla::test {
namespace {

// The bar drawn after "\r" ESC[2K: "Waiting: " ESC[32;1m "[" 20 of "=> " "]" ESC[0m.
size_t barLength(std::string_view rest) {
  const std::string_view head = "Waiting: \x1b[32;1m[";
  const std::string_view tail = "]\x1b[0m";
  if (rest.substr(0, head.size()) != head) return 0;
  const size_t cells = 20;
  // A bar cut off by the end of the output counts as no bar and stays in the text.
  if (rest.size() < head.size() + cells + tail.size()) return 0;
  for (size_t i = 0; i < cells; ++i) {
    const char c = rest[head.size() + i];
    if (c != '=' && c != '>' && c != ' ') return 0;
  }
  if (rest.substr(head.size() + cells, tail.size()) != tail) return 0;
  return head.size() + cells + tail.size();
}

}  // namespace

std::string withoutSpinnerFrames(const std::string& out, bool carriageReturns) {
  const std::string_view erase = "\r\x1b[2K";
  const std::string_view hide = "\x1b[?25l", show = "\x1b[?25h";
  std::string text;
  std::string_view rest = out;
  while (!rest.empty()) {
    if (rest.substr(0, erase.size()) == erase) {
      rest.remove_prefix(erase.size());
      // A bar is removed only directly after an erase code; without one there the length is 0 and
      // nothing more goes.
      rest.remove_prefix(barLength(rest));
    } else if (rest.substr(0, hide.size()) == hide || rest.substr(0, show.size()) == show) {
      // Both codes are six bytes long, so one length serves for either.
      rest.remove_prefix(hide.size());
    } else {
      if (rest.front() != '\r' || !carriageReturns) text += rest.front();
      rest.remove_prefix(1);
    }
  }
  return text;
}

size_t logStampLength(const std::string& line) {
  // Only the form is checked, not the ranges: 9999/99/99 99:99:99 with its closing space also
  // gives 20.
  const std::string_view shape = "dddd/dd/dd dd:dd:dd ";
  if (line.size() < shape.size()) return 0;
  for (size_t i = 0; i < shape.size(); ++i) {
    const bool ok = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0
                                    : line[i] == shape[i];
    if (!ok) return 0;
  }
  return shape.size();
}

}  // namespace vorla::test
