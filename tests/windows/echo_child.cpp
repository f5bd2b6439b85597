// The child of the Windows child-process tests: prints each argument as the C
// runtime split the command line, one per line in brackets, then with --env
// the environment block as the process received it, one entry per line. UTF-8.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

void printUtf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  std::fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  bool env = false;
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--env") == 0) env = true;
    printUtf8(L"[" + std::wstring(argv[i]) + L"]\n");
  }
  if (env) {
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) printUtf8(std::wstring(entry) + L"\n");
    FreeEnvironmentStringsW(block);
  }
  return argc;
}
