/*
 * Stamps a message with local time and writes it to io::err(), taking the time from a replaceable
 * clock.
 */
#include "console/log.h"

#include <ctime>
#include <iomanip>
#include <mutex>
#include <sstream>

#include "console/io.h"
#include "util/sanitize.h"

namespace vorla::console {

using util::shownText;
namespace {

std::mutex g_clockMutex;
LogClock g_clock;

std::chrono::system_clock::time_point now() {
  // Held while the clock runs, so a clock that calls setLogClock would deadlock.
  std::lock_guard lock(g_clockMutex);
  return g_clock ? g_clock() : std::chrono::system_clock::now();
}

}  // namespace

void setLogClock(LogClock clock) {
  std::lock_guard lock(g_clockMutex);
  g_clock = std::move(clock);
}

void logLine(std::string_view msg) {
  std::time_t t = std::chrono::system_clock::to_time_t(now());
  std::tm local{};
  {
    static std::mutex localtimeMutex;  // std::localtime shares one buffer
    std::lock_guard lock(localtimeMutex);
    local = *std::localtime(&t);
  }
  // The line is composed in full first and reaches the stream as one insertion.
  std::ostringstream line;
  line << std::put_time(&local, "%Y/%m/%d %H:%M:%S") << ' ' << shownText(msg) << '\n';
  io::err() << line.str() << std::flush;
}

}  // namespace vorla::console
