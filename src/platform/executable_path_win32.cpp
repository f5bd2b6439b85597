#include <windows.h>

#include <filesystem>

#include "platform/executable_path.h"

namespace vorla::platform {

std::string executableDir() {
  wchar_t buffer[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  if (n == 0 || n == MAX_PATH) return "";
  return std::filesystem::path(buffer, buffer + n).parent_path().string();
}

}  // namespace vorla::platform
