// The spinner and the log sharing one terminal: frames only at the start of a
// line, a partial line never wiped, the log's bytes unchanged; an output that
// refuses bytes ends the process quietly, whoever writes.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <streambuf>
#include <thread>

#include "console/process_exit.h"
#include "console/shared_line.h"
#include "console/spinner.h"
#include "support/console_capture.h"
#include "support/terminal_text.h"

namespace vorla::console {
namespace {

using std::chrono::milliseconds;

std::string withoutFrames(const std::string& out) { return test::withoutSpinnerFrames(out); }

TEST(SharedLine, NoFrameInsideAPartialLineAndTheTextUnchanged) {
  test::ConsoleCapture console("", true);
  Spinner spinner;
  spinner.start();
  std::this_thread::sleep_for(milliseconds(150));
  writeShared("partial \x1b[1mlog");
  std::this_thread::sleep_for(milliseconds(350));  // three ticks with the line open
  writeShared(" rest\nnext ");
  spinner.stop();
  const std::string out = console.out();
  EXPECT_EQ(withoutFrames(out), "partial \x1b[1mlog rest\nnext ");
  // Between the partial line and its end nothing was drawn or erased, and the
  // stop kept the open line.
  EXPECT_NE(out.find("partial \x1b[1mlog rest\nnext \x1b[?25h"), std::string::npos) << out;
}

TEST(SharedLine, FramesComeBackAtTheStartOfALineAndAreErasedBeforeText) {
  test::ConsoleCapture console("", true);
  Spinner spinner;
  spinner.start();
  writeShared("one\n");
  std::this_thread::sleep_for(milliseconds(250));
  writeShared("two\n");
  spinner.stop();
  const std::string out = console.out();
  EXPECT_EQ(withoutFrames(out), "one\ntwo\n");
  const size_t two = out.find("two\n");
  ASSERT_NE(two, std::string::npos);
  // The frame before "two" was erased first; at most one frame per tick.
  EXPECT_EQ(out.substr(two - 5, 5), "\r\x1b[2K");
  size_t frames = 0;
  for (size_t at = out.find("Waiting"); at != std::string::npos; at = out.find("Waiting", at + 1)) ++frames;
  EXPECT_GE(frames, 1u);
  EXPECT_LE(frames, 4u);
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
                      // The spinner's thread meets the closed output while the
                      // main flow waits (at most 20 s) for more log.
                      RefusedCase{"a spinner frame", 6,  // the hidden cursor goes through
                                  [] {
                                    Spinner spinner;
                                    spinner.start();
                                    std::this_thread::sleep_for(std::chrono::seconds(20));
                                  }}));

}  // namespace
}  // namespace vorla::console
