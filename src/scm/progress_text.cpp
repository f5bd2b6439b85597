/*
 * Cuts a stream of progress output into finished lines, keeping state between calls so that a
 * piece may end anywhere.
 */
#include "scm/progress_text.h"

namespace vorla::scm {

std::string ProgressText::add(std::string_view piece) {
  std::string finished;
  for (char c : piece) {
    if (c == '\n') {
      finished += line_ + "\n";
      line_.clear();
      redraw_ = started_ = false;
    } else if (c == '\r') {
      redraw_ = true;
      started_ = true;
    } else {
      if (redraw_) line_.clear();
      redraw_ = false;
      started_ = true;
      if (line_.size() < kMaxLine) line_ += c;
    }
  }
  return finished;
}

std::string ProgressText::finish() {
  // Tests started_, not line_, so a lone carriage return still yields an empty line.
  if (!started_) return {};
  return add("\n");
}

}  // namespace vorla::scm
