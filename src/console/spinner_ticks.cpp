/*
 * Calls a function at once and then after each interval on a background thread. Every start()
 * stops the previous run and creates a new Shared, so a detached old thread keeps its own cleared
 * flag.
 */
#include "console/spinner_ticks.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vorla::console {

struct TimerTicks::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  bool running = false;
};

TimerTicks::TimerTicks(std::chrono::milliseconds interval) : interval_(interval) {}

TimerTicks::~TimerTicks() { stop(); }

void TimerTicks::start(std::function<void()> tick) {
  stop();
  std::lock_guard control(control_);
  shared_ = std::make_shared<Shared>();
  shared_->running = true;
  thread_ = std::thread([shared = shared_, interval = interval_, tick = std::move(tick)] {
    std::unique_lock lock(shared->mutex);
    while (shared->running) {
      // Ticks without the lock: a tick may stop this source.
      lock.unlock();
      tick();
      lock.lock();
      // The interval counts from the end of a tick: a 30 ms tick at 100 ms repeats about every 130
      // ms.
      shared->wake.wait_for(lock, interval, [&] { return !shared->running; });
    }
  });
}

void TimerTicks::stop() {
  std::shared_ptr<Shared> shared;
  std::thread thread;
  {
    std::lock_guard control(control_);
    // Moved out so that the join happens without control_, which a tick calling stop() needs.
    shared = std::move(shared_);
    thread = std::move(thread_);
  }
  if (!shared) return;
  {
    std::lock_guard lock(shared->mutex);
    shared->running = false;
  }
  shared->wake.notify_all();
  // Stopped from within its own tick: the thread ends once that tick returns.
  if (thread.get_id() == std::this_thread::get_id()) thread.detach();
  else if (thread.joinable()) thread.join();
}

}  // namespace vorla::console
