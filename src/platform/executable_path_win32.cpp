#include <windows.h>

#include <string>

#include "platform/executable_path.h"
#include "platform/wide_text_win32.h"

namespace vorla::platform {

// UTF-8 like every other path of the program, and as long as the system
// allows (a long-path folder exceeds MAX_PATH).
std::string executableDir() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() >= 32768) return "";
    path.resize(path.size() * 2);
  }
  const size_t lastSeparator = path.find_last_of(L"\\/");
  return lastSeparator == std::wstring::npos ? "" : narrow(path.substr(0, lastSeparator));
}

}  // namespace vorla::platform
