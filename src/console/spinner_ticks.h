#pragma once
// What moves the spinner on to its next frame. The spinner hands start() the
// function that draws a frame; the source calls it at once and then at every
// tick, one call at a time, until stop(). The real source is a background
// thread ticking every 100 ms; a test drives its own source by hand.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vorla::console {

class TickSource {
 public:
  virtual ~TickSource() = default;
  virtual void start(std::function<void()> tick) = 0;
  // Once it returns, no tick is running and none follows. Safe to call from
  // within a tick (a frame the output refused runs the exit hooks there).
  virtual void stop() = 0;
};

// A background thread that ticks every `interval`.
class TimerTicks : public TickSource {
 public:
  explicit TimerTicks(std::chrono::milliseconds interval = std::chrono::milliseconds(100));
  ~TimerTicks() override;  // stops it
  void start(std::function<void()> tick) override;
  void stop() override;

  struct Shared;  // shared with the thread, which may outlive a stop from within a tick

 private:
  std::chrono::milliseconds interval_;
  std::mutex control_;  // a start and a stop from two threads take turns
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace vorla::console
