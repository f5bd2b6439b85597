#include <errno.h>
#include <unistd.h>

#include <mutex>

#include "platform/process_info.h"

namespace vorla::platform {

long long processId() { return static_cast<long long>(::getpid()); }

LocalClock localClock(std::time_t t) {
  LocalClock c{};
  ::localtime_r(&t, &c.fields);
  c.offsetSeconds = static_cast<int>(c.fields.tm_gmtoff);
  return c;
}

void writeStdoutWhole(std::string_view bytes) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace vorla::platform
