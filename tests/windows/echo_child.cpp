// The child of the Windows child-process tests: prints each argument as the C
// runtime split the command line, one per line in brackets, then with --env
// the environment block as the process received it, one entry per line; with
// --flood N, N letters x and then END. UTF-8.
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
  unsigned long flood = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--env") == 0) env = true;
    if (i > 1 && std::wcscmp(argv[i - 1], L"--flood") == 0) flood = std::wcstoul(argv[i], nullptr, 10);
    printUtf8(L"[" + std::wstring(argv[i]) + L"]\n");
  }
  if (env) {
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) printUtf8(std::wstring(entry) + L"\n");
    FreeEnvironmentStringsW(block);
  }
  if (flood > 0) {
    const std::string letters(flood, 'x');
    std::fwrite(letters.data(), 1, letters.size(), stdout);
    std::fwrite("END", 1, 3, stdout);
  }
  return argc;
}
