#pragma once
// What a running check waits for, in words, for the line shown when the check
// is late ("the published checksum from https://tools.example").
#include <mutex>
#include <string>

namespace vorla::doctor {

class WaitNote {
 public:
  explicit WaitNote(std::string what = {}) : what_(std::move(what)) {}
  void set(std::string what) {
    std::lock_guard lock(mutex_);
    what_ = std::move(what);
  }
  std::string get() const {
    std::lock_guard lock(mutex_);
    return what_;
  }

 private:
  mutable std::mutex mutex_;
  std::string what_;
};

}  // namespace vorla::doctor
