#pragma once
// Ends a transfer from another thread (the exit path on Ctrl-C or SIGTERM):
// cancel() sets the flag that the library's callbacks check and runs what
// the transfer registered to end its connection at once, so that the library
// returns instead of waiting on a silent server.
#include <functional>
#include <mutex>

namespace vorla::scm {

class TransferCancel {
 public:
  void cancel();
  bool cancelled() const;
  // While the transfer runs: what cancel() runs (at once when it was called
  // already); nullptr once the transfer is over.
  void setStop(std::function<void()> stop);

 private:
  mutable std::mutex mutex_;
  bool cancelled_ = false;
  std::function<void()> stop_;
};

// Registers a stop for the lifetime of one transfer.
class TransferStopScope {
 public:
  TransferStopScope(TransferCancel* cancel, std::function<void()> stop) : cancel_(cancel) {
    if (cancel_) cancel_->setStop(std::move(stop));
  }
  ~TransferStopScope() {
    if (cancel_) cancel_->setStop(nullptr);
  }
  TransferStopScope(const TransferStopScope&) = delete;
  TransferStopScope& operator=(const TransferStopScope&) = delete;

 private:
  TransferCancel* cancel_;
};

}  // namespace vorla::scm
