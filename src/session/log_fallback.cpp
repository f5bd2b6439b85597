/*
 * Writes a message to the error stream as one line, prefixed with the local time down to the
 * second.
 */
#include "session/log_fallback.h"

#include <ctime>

#include "console/io.h"

namespace vorla::detail {

void logLine(std::string_view message) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  io::err() << stamp << ' ' << message << '\n';
}

}  // namespace vorla::detail
