#pragma once
// A spinner's tick source that the test drives by hand: each tick() draws the
// next frame on the test's own thread, so a test steps the animation frame by
// frame and never waits for a timer.
#include <functional>
#include <memory>
#include <mutex>

#include "console/spinner_ticks.h"

namespace vorla::test {

class ManualTicks : public console::TickSource {
 public:
  void start(std::function<void()> tick) override;
  void stop() override;

  // One tick; false, doing nothing, while the source is not started.
  bool tick();
  bool started() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<std::function<void()>> tick_;  // one function: it keeps its frame count
};

}  // namespace vorla::test
