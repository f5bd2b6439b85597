#include <windows.h>


#include "platform/process_info.h"

namespace vorla::platform {

long long processId() { return static_cast<long long>(GetCurrentProcessId()); }

// The C runtime has no tm_gmtoff: the offset is the local fields read back as
// if they were UTC, minus the instant itself.
LocalClock localClock(std::time_t t) {
  LocalClock c{};
  localtime_s(&c.fields, &t);
  std::tm asUtc = c.fields;
  c.offsetSeconds = static_cast<int>(_mkgmtime(&asUtc) - t);
  return c;
}

}  // namespace vorla::platform
