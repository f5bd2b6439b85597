#include "platform/child_process.h"

namespace vorla::platform {

void OutputTail::add(std::string_view piece) {
  if (piece.size() >= kKeptOutput) {
    cut_ = cut_ || piece.size() > kKeptOutput || !kept_.empty();
    kept_.assign(piece.substr(piece.size() - kKeptOutput));
    return;
  }
  kept_.append(piece);
  // Trimmed only once it holds twice the bound: a trim moves kKeptOutput bytes
  // after at least as many were added.
  if (kept_.size() >= 2 * kKeptOutput) {
    kept_.erase(0, kept_.size() - kKeptOutput);
    cut_ = true;
  }
}

void OutputTail::finishInto(ChildResult& result) {
  if (kept_.size() > kKeptOutput) {
    kept_.erase(0, kept_.size() - kKeptOutput);
    cut_ = true;
  }
  result.output = std::move(kept_);
  result.outputCut = cut_;
  kept_.clear();
}

}  // namespace vorla::platform
