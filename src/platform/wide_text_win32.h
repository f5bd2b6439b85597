/*
 * Converts text between UTF-8 and UTF-16 and turns Windows error codes into UTF-8 messages. Both
 * conversions ask the system for the needed size first and then fill a string of that size; a
 * failed size query gives an empty text.
 */
#pragma once
// UTF-8 and UTF-16 texts for the wide Windows calls (Windows files only).
#include <windows.h>

#include <string>

namespace vorla::platform {

inline std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  // The explicit length means that no terminator is counted or written, and that embedded nulls
  // are kept.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

inline std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// The system's text for an error code, without its final line break.
inline std::string systemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system stores its own buffer's address through this argument, to be
  // released with LocalFree. IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments
  // are passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // A code without a system text still gives a message, such as "error 12345".
  std::wstring text = length && buffer ? std::wstring(buffer, length) : L"error " + std::to_wstring(code);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.')) text.pop_back();
  return narrow(text);
}

}  // namespace vorla::platform
