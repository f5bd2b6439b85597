// The child of the Windows child-process tests: prints each argument as the C
// runtime split the command line, one per line in brackets, then with --env
// the environment block as the process received it, one entry per line; with
// --flood N, N letters x and then END. UTF-8. With --grandchild FILE EVENT it
// prints nothing: it starts a copy of itself that waits for ever (--sleep),
// writes that copy's process id to FILE, sets the named EVENT and waits too.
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

[[noreturn]] void startGrandchildAndWait(const wchar_t* idFile, const wchar_t* readyEvent) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(self, length) + L"\" --sleep";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;  // none: the grandchild holds no pipe of the test's
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    ExitProcess(2);
  if (FILE* out = _wfopen(idFile, L"w")) {
    std::fprintf(out, "%lu", process.dwProcessId);
    std::fclose(out);
  }
  if (HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, readyEvent)) SetEvent(ready);
  Sleep(INFINITE);
  ExitProcess(0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wcscmp(argv[1], L"--sleep") == 0) Sleep(INFINITE);
  if (argc == 4 && std::wcscmp(argv[1], L"--grandchild") == 0) startGrandchildAndWait(argv[2], argv[3]);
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
