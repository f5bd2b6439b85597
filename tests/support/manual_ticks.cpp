/*
 * Keeps the callback given by start() under a mutex and runs it on the thread that calls tick().
 */
#include "support/manual_ticks.h"

namespace vorla::test {

void ManualTicks::start(std::function<void()> tick) {
  std::lock_guard lock(mutex_);
  tick_ = std::make_shared<std::function<void()>>(std::move(tick));
}

void ManualTicks::stop() {
  std::lock_guard lock(mutex_);
  tick_ = nullptr;
}

bool ManualTicks::tick() {
  // Sharing ownership keeps the function alive while it runs, even if it calls stop() itself.
  std::shared_ptr<std::function<void()>> tick;
  {
    std::lock_guard lock(mutex_);
    tick = tick_;
  }
  if (!tick) return false;
  (*tick)();  // without the lock: a tick may stop this source
  return true;
}

bool ManualTicks::started() const {
  std::lock_guard lock(mutex_);
  return tick_ != nullptr;
}

}  // namespace vorla::test
