#include <gtest/gtest.h>

#include <thread>

#include "console/process_exit.h"
#include "console/spinner.h"
#include "support/console_capture.h"

namespace vorla::console {
namespace {

TEST(Spinner, PrintsNothingWhenOutputIsNotATerminal) {
  test::ConsoleCapture console("", false);
  Spinner spinner;
  spinner.start();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  spinner.stop();
  EXPECT_EQ(console.out(), "");
}

TEST(Spinner, AnimatesOnATerminalAndErasesItsLine) {
  test::ConsoleCapture console("", true);
  {
    Spinner spinner;
    spinner.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    spinner.stop();
    spinner.stop();  // idempotent
  }
  const std::string out = console.out();
  EXPECT_NE(out.find("Waiting: \x1b[32;1m[                    ]\x1b[0m"), std::string::npos);
  EXPECT_NE(out.find("Waiting: \x1b[32;1m[=>                  ]\x1b[0m"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 11), "\r\x1b[2K\x1b[?25h");
  EXPECT_EQ(spinnerFrames().size(), 12u);
  for (const auto& frame : spinnerFrames()) EXPECT_EQ(frame.size(), 22u);
}

TEST(Spinner, ExitHooksStopIt) {
  test::ConsoleCapture console("", true);
  Spinner spinner;
  spinner.start();
  runExitHooks();
  const size_t length = console.out().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(console.out().size(), length);  // no frame after the hooks ran
  spinner.stop();
}

}  // namespace
}  // namespace vorla::console
