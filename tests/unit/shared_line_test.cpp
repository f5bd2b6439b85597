// The spinner and the log sharing one terminal: frames only at the start of a
// line, a partial line never wiped, the log's bytes unchanged.
#include <gtest/gtest.h>

#include <thread>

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

}  // namespace
}  // namespace vorla::console
