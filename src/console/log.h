#pragma once
// The standard log line on io::err(): "yyyy/MM/dd HH:mm:ss msg\n" in local time.
#include <chrono>
#include <functional>
#include <string_view>

namespace vorla::console {

void logLine(std::string_view msg);

// The clock the log reads; tests set a fixed one, nullptr restores the system clock.
using LogClock = std::function<std::chrono::system_clock::time_point()>;
void setLogClock(LogClock clock);

}  // namespace vorla::console
