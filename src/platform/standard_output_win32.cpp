// Standard output through WriteFile on its handle: a pipe whose reader has
// gone fails the write (ERROR_BROKEN_PIPE, ERROR_NO_DATA), it raises no signal.
#include <windows.h>

#include <algorithm>

#include "platform/standard_output.h"

namespace vorla::platform {

bool writeStandardOutput(std::string_view bytes) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(out, bytes.data(), want, &written, nullptr)) return false;  // the broken pipe among the others
    if (written == 0) {  // a pipe left in no-wait mode by another, and full
      Sleep(1);
      continue;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

void ignoreBrokenPipe() {}

}  // namespace vorla::platform
