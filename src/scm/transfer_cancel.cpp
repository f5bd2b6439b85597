#include "scm/transfer_cancel.h"

namespace vorla::scm {

void TransferCancel::cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (stop_) stop_();
}

bool TransferCancel::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

void TransferCancel::setStop(std::function<void()> stop) {
  std::lock_guard lock(mutex_);
  stop_ = std::move(stop);
  if (cancelled_ && stop_) stop_();
}

}  // namespace vorla::scm
