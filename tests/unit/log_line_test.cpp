/*
 * Fixes the log clock at a known local time and checks the exact line logLine writes, and to which
 * stream.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "console/log.h"
#include "support/console_capture.h"

namespace vorla::console {
namespace {

TEST(LogLine, LocalDateTimeThenMessageOnStandardError) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  // Months count from 0, so 2 is printed as 03.
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 7;
  // A negative value lets mktime work out whether daylight saving applies.
  local.tm_isdst = -1;
  const auto at = std::chrono::system_clock::from_time_t(std::mktime(&local));
  setLogClock([at] { return at; });
  test::ConsoleCapture console;
  logLine("error streaming RPC: unavailable");
  // The clock outlives the test unless it is reset.
  setLogClock(nullptr);
  EXPECT_EQ(console.err(), "2026/03/04 05:06:07 error streaming RPC: unavailable\n");
  EXPECT_EQ(console.out(), "");
}

}  // namespace
}  // namespace vorla::console
