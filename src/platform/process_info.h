#pragma once
// The process id and the local time zone.
#include <ctime>

namespace vorla::platform {

long long processId();

// The local wall-clock time of t and the local zone's offset from UTC then.
struct LocalClock {
  std::tm fields;
  int offsetSeconds;
};
LocalClock localClock(std::time_t t);

}  // namespace vorla::platform
