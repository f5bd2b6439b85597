/*
 * Takes the process id and the local time from the C library.
 */
#include <unistd.h>

#include "platform/process_info.h"

namespace vorla::platform {

long long processId() { return static_cast<long long>(::getpid()); }

LocalClock localClock(std::time_t t) {
  LocalClock c{};
  ::localtime_r(&t, &c.fields);
  // tm_gmtoff counts seconds east of UTC, daylight saving included: two hours ahead gives 7200.
  c.offsetSeconds = static_cast<int>(c.fields.tm_gmtoff);
  return c;
}

}  // namespace vorla::platform
