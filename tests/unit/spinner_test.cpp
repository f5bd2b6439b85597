#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "console/process_exit.h"
#include "console/spinner.h"
#include "support/console_capture.h"
#include "support/manual_ticks.h"

namespace vorla::console {
namespace {

const std::string kHide = "\x1b[?25l", kShow = "\x1b[?25h", kErase = "\r\x1b[2K";

std::string frame(size_t n) { return kErase + "Waiting: \x1b[32;1m" + spinnerFrames()[n] + "\x1b[0m"; }

TEST(Spinner, PrintsNothingWhenOutputIsNotATerminal) {
  test::ConsoleCapture console("", false);
  auto ticks = std::make_shared<test::ManualTicks>();
  Spinner spinner(ticks);
  spinner.start();
  EXPECT_FALSE(ticks->started());
  EXPECT_FALSE(ticks->tick());
  spinner.stop();
  EXPECT_EQ(console.out(), "");
}

TEST(Spinner, AnimatesOnATerminalAndErasesItsLine) {
  test::ConsoleCapture console("", true);
  auto ticks = std::make_shared<test::ManualTicks>();
  {
    Spinner spinner(ticks);
    spinner.start();
    for (int n = 0; n < 13; ++n) EXPECT_TRUE(ticks->tick());
    spinner.stop();
    spinner.stop();  // idempotent
    EXPECT_FALSE(ticks->started());
  }
  const std::string out = console.out();
  EXPECT_NE(out.find("Waiting: \x1b[32;1m[                    ]\x1b[0m"), std::string::npos);
  EXPECT_NE(out.find("Waiting: \x1b[32;1m[=>                  ]\x1b[0m"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 11), "\r\x1b[2K\x1b[?25h");
  EXPECT_EQ(spinnerFrames().size(), 12u);
  for (const auto& frame : spinnerFrames()) EXPECT_EQ(frame.size(), 22u);
  // One frame per tick, in order, the thirteenth back at the first.
  std::string expected = kHide;
  for (size_t n = 0; n < 13; ++n) expected += frame(n % 12);
  EXPECT_EQ(out, expected + kErase + kShow);
}

TEST(Spinner, EachStartBeginsAtTheFirstFrame) {
  test::ConsoleCapture console("", true);
  auto ticks = std::make_shared<test::ManualTicks>();
  Spinner spinner(ticks);
  for (int run = 0; run < 2; ++run) {
    spinner.start();
    ticks->tick();
    ticks->tick();
    spinner.stop();
  }
  const std::string once = kHide + frame(0) + frame(1) + kErase + kShow;
  EXPECT_EQ(console.out(), once + once);
}

TEST(Spinner, ExitHooksStopIt) {
  test::ConsoleCapture console("", true);
  auto ticks = std::make_shared<test::ManualTicks>();
  Spinner spinner(ticks);
  spinner.start();
  ticks->tick();
  runExitHooks();
  const std::string out = console.out();
  EXPECT_EQ(out, kHide + frame(0) + kErase + kShow);
  EXPECT_FALSE(ticks->tick());  // no frame after the hooks ran
  EXPECT_EQ(console.out(), out);
  spinner.stop();
  EXPECT_EQ(console.out(), out);
}

// The real source, with a short interval: it ticks on its own thread until
// stopped, and a stop from within a tick ends it without a deadlock.
class Ticked {
 public:
  void once() {
    std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  bool reached(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return count_ >= count; });
  }
  size_t count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t count_ = 0;
};

TEST(TimerTicks, TicksOnItsOwnThreadUntilStopped) {
  Ticked ticked;
  TimerTicks ticks(std::chrono::milliseconds(1));
  ticks.start([&] { ticked.once(); });
  ASSERT_TRUE(ticked.reached(3));
  ticks.stop();
  const size_t after = ticked.count();
  ticks.stop();  // idempotent
  // Started again, it ticks again: the stop ended the first thread only.
  ticks.start([&] { ticked.once(); });
  ASSERT_TRUE(ticked.reached(after + 1));
}

TEST(TimerTicks, AStopFromWithinATickEndsIt) {
  Ticked ticked;
  TimerTicks ticks(std::chrono::milliseconds(1));
  ticks.start([&] {
    ticks.stop();
    ticked.once();
  });
  ASSERT_TRUE(ticked.reached(1));
  ticks.stop();  // the thread ran its last tick: nothing left to join
  EXPECT_EQ(ticked.count(), 1u);
}

}  // namespace
}  // namespace vorla::console
