#pragma once
// git's progress text as a server sends it: pieces of any size, lines redrawn
// in place after carriage returns. Each line is shown once, as it finally
// stood: the text after its last carriage return that was followed by text,
// so "done\r\n" shows "done". Only the line being drawn is kept, and at most
// kMaxLine bytes of it, so endless text without a line feed costs neither
// memory nor rescanning.
#include <cstddef>
#include <string>
#include <string_view>

namespace vorla::scm {

class ProgressText {
 public:
  static constexpr size_t kMaxLine = 1024;

  // The lines that this piece finished, each ending in "\n".
  std::string add(std::string_view piece);
  // The unfinished line as a finished one ("" when there is none).
  std::string finish();

 private:
  std::string line_;
  bool redraw_ = false;  // a carriage return came: the next text starts the line anew
  bool started_ = false; // the line has had any byte
};

}  // namespace vorla::scm
