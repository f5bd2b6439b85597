/*
 * Checks the one-line progress display for transfers, from the wording of sizes, rates and time
 * left to the drawing on a terminal. The text is rendered first, then cut to the window width, and
 * drawn only when the throttle allows it. A hand-moved clock drives both throttle and rate, so the
 * expected numbers are exact and no test waits. The drawing tests compare the raw output,
 * including the control sequence that clears the line before each drawing.
 */
#include "console/progress_line.h"

#include <gtest/gtest.h>

#include "console/io.h"
#include "support/console_capture.h"

namespace vorla::console {
namespace {

using namespace std::chrono_literals;
constexpr std::uint64_t kMiB = 1024 * 1024;

struct Render {
  TransferState state;
  std::string text;
};

TEST(ProgressLineRender, ShowsWhatIsKnown) {
  // A state holds the bytes so far, the total if known, and the bytes per second. A rate of 0
  // drops both rate and time left. 4000 MiB at 1 MiB/s is about 4000 s, shown as 1 h 6 min with
  // the seconds cut off. One byte under a MiB shows as 1.0 MiB, not 1024.0 KiB. The time left is
  // shown up to 360000 s, which is 100 h, and dropped one second later.
  const Render cases[] = {
      {{0, std::nullopt, 0}, "0 B"},
      {{1023, 2048, 0}, "1023 B of 2.0 KiB"},
      {{1024, std::nullopt, 512}, "1.0 KiB, 512 B/s"},
      {{12 * kMiB + 300 * 1024, 80 * kMiB, 4.1 * kMiB}, "12.3 MiB of 80.0 MiB, 4.1 MiB/s, 17 s left"},
      {{0, 100 * kMiB, 1 * kMiB}, "0 B of 100.0 MiB, 1.0 MiB/s, 1 min 40 s left"},
      {{1, 4000 * kMiB, 1 * kMiB}, "1 B of 3.9 GiB, 1.0 MiB/s, 1 h 6 min left"},
      {{kMiB - 1, std::nullopt, 0}, "1.0 MiB"},
      {{80 * kMiB, 80 * kMiB, 2 * kMiB}, "80.0 MiB of 80.0 MiB, 2.0 MiB/s, 0 s left"},
      // A peer that sends more than it announced: its total is not shown.
      {{3000, 2000, 1000}, "2.9 KiB, 1000 B/s"},
      // A total near 2^63 over a trickle: a time left past any integer is not shown.
      {{1, (std::uint64_t(1) << 63) - 1, 0.5}, "1 B of 8388608.0 TiB, 0 B/s"},
      {{1, std::uint64_t(-1), 1e-9}, "1 B of 16777216.0 TiB, 0 B/s"},
      {{0, 360000, 1}, "0 B of 351.6 KiB, 1 B/s, 100 h 0 min left"},
      {{0, 360001, 1}, "0 B of 351.6 KiB, 1 B/s"},
      // A rate past any integer is shown at the largest.
      {{std::uint64_t(-1), std::nullopt, 1e30}, "16777216.0 TiB, 8388608.0 TiB/s"},
  };
  for (const auto& c : cases) EXPECT_EQ(renderTransfer(c.state), c.text);
}

TEST(ProgressLineRender, Objects) {
  // 1258291 / 1048576 rounds to 1.2 MiB, and 512000 / 1024 is exactly 500.0 KiB/s.
  EXPECT_EQ(renderObjects(450, 1000, {1258291, std::nullopt, 512000}),
            "Receiving objects: 450 of 1000, 1.2 MiB, 500.0 KiB/s");
  EXPECT_EQ(renderObjects(0, 7, {}), "Receiving objects: 0 of 7, 0 B");
  EXPECT_EQ(renderDeltas(30, 100), "Resolving deltas: 30 of 100");
}

TEST(ProgressLineFit, TheLongestFormNarrowerThanTheWindowOrNothing) {
  // This text is 42 characters long. Without the time left it has 31, and without the rate 20, so
  // each form needs one column more than that: 43, 32 and 21.
  const std::string text = "12.3 MiB of 80.0 MiB, 4.1 MiB/s, 17 s left";
  const struct {
    size_t columns;
    const char* shown;
  } cases[] = {
      {0, "12.3 MiB of 80.0 MiB, 4.1 MiB/s, 17 s left"},  // width unknown
      {200, "12.3 MiB of 80.0 MiB, 4.1 MiB/s, 17 s left"},
      {43, "12.3 MiB of 80.0 MiB, 4.1 MiB/s, 17 s left"},
      {42, "12.3 MiB of 80.0 MiB, 4.1 MiB/s"},  // the last column stays free
      {32, "12.3 MiB of 80.0 MiB, 4.1 MiB/s"},
      {31, "12.3 MiB of 80.0 MiB"},
      {21, "12.3 MiB of 80.0 MiB"},
      {20, ""},
      {5, ""},
      {1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fittedProgress(text, c.columns), c.shown) << c.columns;
  // The text is exactly 27 characters and has no comma to cut at, so nothing is shown.
  EXPECT_EQ(fittedProgress("Resolving deltas: 30 of 100", 27), "");
  EXPECT_EQ(fittedProgress("Receiving objects: 4 of 4, 2.0 KiB", 30), "Receiving objects: 4 of 4");
}

struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  SteadyClock fn() {
    // The function reads this object's current time at each call, so the FakeClock must outlive
    // whatever holds the function.
    return [this] { return now; };
  }
};

TEST(ProgressLineThrottle, AtMostOncePerInterval) {
  FakeClock clock;
  Throttle throttle(clock.fn(), 100ms);
  EXPECT_TRUE(throttle.due()) << "the first update is drawn at once";
  EXPECT_FALSE(throttle.due());
  clock.now += 99ms;
  EXPECT_FALSE(throttle.due());
  // 99 ms plus 1 ms is exactly the interval, which already counts as due.
  clock.now += 1ms;
  EXPECT_TRUE(throttle.due());
  clock.now += 250ms;
  EXPECT_TRUE(throttle.due());
  EXPECT_FALSE(throttle.due()) << "a late update does not let two through";
}

TEST(ProgressLine, DrawsThrottledOnATerminalAndErasesItsLine) {
  test::ConsoleCapture console("", true);
  FakeClock clock;
  {
    // The inner block destroys the line before the output is compared; that adds the last clearing
    // sequence.
    ProgressLine line(clock.fn());
    line.bytes(0, 4 * kMiB);
    clock.now += 50ms;
    line.bytes(kMiB, 4 * kMiB);  // within the interval: not drawn
    clock.now += 950ms;
    // 2 MiB in the 1000 ms since the start gives 2.0 MiB/s, and the other 2 MiB need 1 s more.
    line.bytes(2 * kMiB, 4 * kMiB);
  }
  EXPECT_EQ(console.out(),
            "\r\x1b[2K0 B of 4.0 MiB"
            "\r\x1b[2K2.0 MiB of 4.0 MiB, 2.0 MiB/s, 1 s left"
            "\r\x1b[2K");
}

TEST(ProgressLine, DeltasFollowTheObjectsOnTheSameLineAndThrottle) {
  test::ConsoleCapture console("", true);
  FakeClock clock;
  {
    ProgressLine line(clock.fn());
    line.objects(4, 4, 2048);
    clock.now += 50ms;
    // Objects and deltas share one throttle, so the change of phase does not force a drawing.
    line.deltas(1, 3);  // within the interval: not drawn
    clock.now += 100ms;
    line.deltas(2, 3);
  }
  EXPECT_EQ(console.out(),
            "\r\x1b[2KReceiving objects: 4 of 4, 2.0 KiB"
            "\r\x1b[2KResolving deltas: 2 of 3"
            "\r\x1b[2K");
}

TEST(ProgressLine, TheExitHooksEraseItForGood) {
  test::ConsoleCapture console("", true);
  FakeClock clock;
  ProgressLine line(clock.fn());
  line.bytes(1, 2);
  runExitHooks();
  clock.now += 1s;
  // A second has passed, so the throttle would allow this update; it is the exit hook that keeps
  // it from being drawn.
  line.bytes(2, 2);
  EXPECT_EQ(console.out(), "\r\x1b[2K1 B of 2 B\r\x1b[2K");
}

TEST(ProgressLine, ANarrowingWindowTakesShorterFormsThenNone) {
  test::ConsoleCapture console("", true);
  FakeClock clock;
  {
    ProgressLine line(clock.fn());
    io::TerminalColumns wide(80);
    line.bytes(0, 4 * kMiB);
    clock.now += 1s;
    {
      io::TerminalColumns narrow(20);
      // The sizes alone take 18 characters and fit in 20 columns; adding the rate would not.
      line.bytes(2 * kMiB, 4 * kMiB);
    }
    clock.now += 1s;
    io::TerminalColumns one(1);
    // Nothing fits in one column, so the old text is cleared once. The next update and the
    // destructor then have nothing left to clear.
    line.bytes(3 * kMiB, 4 * kMiB);
    clock.now += 1s;
    line.bytes(4 * kMiB, 4 * kMiB);
  }
  EXPECT_EQ(console.out(),
            "\r\x1b[2K0 B of 4.0 MiB"
            "\r\x1b[2K2.0 MiB of 4.0 MiB"
            "\r\x1b[2K");  // at one column the line goes and is not drawn again
}

TEST(ProgressLine, PrintsNothingWithoutATerminal) {
  test::ConsoleCapture console("", false);
  FakeClock clock;
  ProgressLine line(clock.fn());
  line.bytes(10, 20);
  line.objects(1, 2, 10);
  line.deltas(1, 2);
  line.erase();
  EXPECT_EQ(console.out(), "");
}

}  // namespace
}  // namespace vorla::console
