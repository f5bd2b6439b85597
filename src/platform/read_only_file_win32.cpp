#include <windows.h>

#include <algorithm>

#include "platform/read_only_file.h"
#include "platform/wide_text_win32.h"

namespace vorla::platform {

// Slashes are read as backslashes, so a path without a drive letter such as
// "/download/prod/win/vorlasdk.zip" starts at the root of the current drive
// (wine would otherwise take a leading slash for its host's root). Others may
// still replace or delete the file while it is served.
std::unique_ptr<ReadOnlyFile> ReadOnlyFile::openRegular(const std::string& path) {
  std::wstring native = widen(path);
  std::replace(native.begin(), native.end(), L'/', L'\\');
  const HANDLE h = CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size{};
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size) || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(h);
    return nullptr;
  }
  return std::unique_ptr<ReadOnlyFile>(
      new ReadOnlyFile(reinterpret_cast<std::intptr_t>(h), static_cast<uint64_t>(size.QuadPart)));
}

// A stamp would need the file opened; callers open it instead.
std::optional<FileStamp> ReadOnlyFile::stampAt(const std::string&) { return std::nullopt; }

ReadOnlyFile::~ReadOnlyFile() { CloseHandle(reinterpret_cast<HANDLE>(fd_)); }

long long ReadOnlyFile::readAt(char* buf, size_t cap, uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<size_t>(cap, 1u << 30));
  if (ReadFile(reinterpret_cast<HANDLE>(fd_), buf, want, &got, &at)) return static_cast<long long>(got);
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

}  // namespace vorla::platform
