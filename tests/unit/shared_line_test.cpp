// The spinner and the log sharing one terminal: frames only at the start of a
// line, a partial line never wiped, the log's bytes unchanged; an output that
// refuses bytes ends the process quietly, whoever writes.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <streambuf>

#include "console/process_exit.h"
#include "console/shared_line.h"
#include "console/spinner.h"
#include "support/console_capture.h"
#include "support/manual_ticks.h"
#include "support/terminal_text.h"

namespace vorla::console {
namespace {

std::string withoutFrames(const std::string& out) { return test::withoutSpinnerFrames(out); }

const std::string kHide = "\x1b[?25l", kShow = "\x1b[?25h", kErase = "\r\x1b[2K";

std::string frame(size_t n) { return kErase + "Waiting: \x1b[32;1m" + spinnerFrames()[n] + "\x1b[0m"; }

TEST(SharedLine, NoFrameInsideAPartialLineAndTheTextUnchanged) {
  test::ConsoleCapture console("", true);
  auto ticks = std::make_shared<test::ManualTicks>();
  Spinner spinner(ticks);
  spinner.start();
  ticks->tick();
  writeShared("partial \x1b[1mlog");
  for (int n = 0; n < 3; ++n) ticks->tick();  // three ticks with the line open
  writeShared(" rest\nnext ");
  spinner.stop();
  const std::string out = console.out();
  EXPECT_EQ(withoutFrames(out), "partial \x1b[1mlog rest\nnext ");
  // Between the partial line and its end nothing was drawn or erased, and the
  // stop kept the open line.
  EXPECT_NE(out.find("partial \x1b[1mlog rest\nnext \x1b[?25h"), std::string::npos) << out;
  EXPECT_EQ(out, kHide + frame(0) + kErase + "partial \x1b[1mlog rest\nnext " + kShow);
}

TEST(SharedLine, FramesComeBackAtTheStartOfALineAndAreErasedBeforeText) {
  test::ConsoleCapture console("", true);
  auto ticks = std::make_shared<test::ManualTicks>();
  Spinner spinner(ticks);
  spinner.start();
  writeShared("one\n");
  ticks->tick();
  ticks->tick();
  writeShared("two\n");
  spinner.stop();
  const std::string out = console.out();
  EXPECT_EQ(withoutFrames(out), "one\ntwo\n");
  const size_t two = out.find("two\n");
  ASSERT_NE(two, std::string::npos);
  // The frame before "two" was erased first; one frame per tick, each in
  // place of the one before.
  EXPECT_EQ(out.substr(two - 5, 5), "\r\x1b[2K");
  EXPECT_EQ(out, kHide + "one\n" + frame(0) + frame(1) + kErase + "two\n" + kShow);
}

// Takes `room` bytes, then refuses every further byte, as a pipe does once
// its reader has gone.
class ClosingBuffer : public std::streambuf {
 public:
  explicit ClosingBuffer(size_t room) : room_(room) {}

 protected:
  int_type overflow(int_type c) override {
    if (room_ == 0) return traits_type::eof();
    --room_;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    const auto taken = std::min(static_cast<size_t>(n), room_);
    room_ -= taken;
    return static_cast<std::streamsize>(taken);
  }

 private:
  size_t room_;
};

// Blocks as the main flow does on a log stream that stays silent: a read of a
// pipe nobody writes to, given up after `limit`.
void waitForLogThatNeverComes(std::chrono::seconds limit) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pollfd log{fds[0], POLLIN, 0};
  ::poll(&log, 1, static_cast<int>(std::chrono::milliseconds(limit).count()));
  ::close(fds[0]);
  ::close(fds[1]);
}

struct RefusedCase {
  const char* name;
  size_t room;                  // bytes the output takes before it closes
  std::function<void()> write;  // runs with the closing output in place
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedOutput : public ::testing::TestWithParam<RefusedCase> {};

// In a child process: the exit hooks run (they print "hooks ran" on standard
// error), nothing else is printed, and SIGPIPE's default action ends it.
TEST_P(RefusedOutput, EndsTheProcessQuietlyAfterTheExitHooks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const RefusedCase& c = GetParam();
  EXPECT_EXIT(
      {
        ClosingBuffer buffer(c.room);
        std::ostream out(&buffer);
        std::ostringstream err;
        io::Redirect redirect(out, err, std::make_unique<io::ScriptedKeys>(""), true);
        registerExitHook([] { std::fputs("hooks ran\n", stderr); });
        c.write();
        std::fputs("the write returned\n", stderr);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGPIPE), "^hooks ran\n$");
}

INSTANTIATE_TEST_SUITE_P(
    Writers, RefusedOutput,
    ::testing::Values(RefusedCase{"a log piece", 0, [] { writeShared("piece"); }},
                      RefusedCase{"a line cut short", 4, [] { writeShared("first line\n"); }},
                      RefusedCase{"an escape sequence", 0, [] { LineLock().control("\x1b[?25l"); }},
                      // A frame drawn on the main flow's own tick.
                      RefusedCase{"a spinner frame", 6,  // the hidden cursor goes through
                                  [] {
                                    auto ticks = std::make_shared<test::ManualTicks>();
                                    Spinner spinner(ticks);
                                    spinner.start();
                                    ticks->tick();
                                  }},
                      // The spinner's own thread meets the closed output while
                      // the main flow waits (at most 20 s) for more log that
                      // never comes.
                      RefusedCase{"a frame from the spinner's thread", 6, [] {
                                    Spinner spinner;
                                    spinner.start();
                                    waitForLogThatNeverComes(std::chrono::seconds(20));
                                  }}));

}  // namespace
}  // namespace vorla::console
