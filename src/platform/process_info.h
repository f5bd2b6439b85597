#pragma once
// The process id, the local time zone and whole writes to standard output.
#include <ctime>
#include <string_view>

namespace vorla::platform {

long long processId();

// The local wall-clock time of t and the local zone's offset from UTC then.
struct LocalClock {
  std::tm fields;
  int offsetSeconds;
};
LocalClock localClock(std::time_t t);

// Writes all bytes to standard output, bypassing stream buffers, as one write
// where the system allows it; concurrent callers never interleave.
void writeStdoutWhole(std::string_view bytes);

}  // namespace vorla::platform
