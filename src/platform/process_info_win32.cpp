#include <windows.h>

#include <mutex>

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

void writeStdoutWhole(std::string_view bytes) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = bytes.size() > 1u << 20 ? 1u << 20 : static_cast<DWORD>(bytes.size());
    if (!WriteFile(out, bytes.data(), chunk, &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}

}  // namespace vorla::platform
