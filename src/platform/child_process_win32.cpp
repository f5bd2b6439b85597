// Child processes on Windows: CreateProcessW with a command line quoted for the
// Microsoft C runtime, standard input from NUL, and an explicit list of the
// only handles the child inherits. A child that may be killed runs in a job
// object of its own, which every process it starts joins.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <map>
#include <mutex>

#include "platform/child_process.h"
#include "platform/wide_text_win32.h"

namespace vorla::platform {
namespace {

class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE h = nullptr) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { reset(); }
  void reset(HANDLE h = nullptr) {
    if (h_) CloseHandle(h_);
    h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
  }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

// One argument as the C runtime splits a command line: quoted when empty or
// holding a blank or a quote; inside quotes, backslashes are doubled only when
// a quote (escaped or closing) follows them.
std::wstring quoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

std::wstring upper(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

// "=C:=C:\dir" entries keep their leading "=" in the name.
std::wstring nameOf(const std::wstring& entry) { return upper(entry.substr(0, entry.find(L'=', 1))); }

// One of the program's own settings, which no child inherits.
bool isOwnSetting(const std::wstring& entry) {
  std::string narrow;
  for (wchar_t c : entry.substr(0, 8)) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return withheldFromChildren(narrow);
}

// The program's environment without its own settings, with the added variables over it (names compare
// without case), sorted by name as CreateProcessW expects.
std::wstring environmentBlock(const ChildSpec& spec) {
  std::vector<std::wstring> entries, added;
  for (const auto& [name, value] : spec.envAdd) added.push_back(widen(name + "=" + value));
  if (wchar_t* env = GetEnvironmentStringsW()) {
    for (const wchar_t* e = env; *e; e += wcslen(e) + 1) {
      const std::wstring entry = e;
      if (isOwnSetting(entry) || (spec.withhold && spec.withhold(narrow(nameOf(entry))))) continue;
      const bool replaced =
          std::any_of(added.begin(), added.end(), [&](const auto& a) { return nameOf(a) == nameOf(entry); });
      if (!replaced) entries.push_back(entry);
    }
    FreeEnvironmentStringsW(env);
  }
  entries.insert(entries.end(), added.begin(), added.end());
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return nameOf(a) < nameOf(b); });
  std::wstring block;
  for (const auto& e : entries) block.append(e).push_back(L'\0');
  if (entries.empty()) block.push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

// The jobs of the endable children, by process id, until the child is killed
// or seen to end. Whoever takes a job closes it.
class JobTable {
 public:
  void add(DWORD pid, HANDLE job) {
    std::lock_guard lock(mutex_);
    jobs_[pid] = job;
  }
  HANDLE take(DWORD pid) {
    std::lock_guard lock(mutex_);
    const auto found = jobs_.find(pid);
    if (found == jobs_.end()) return nullptr;
    const HANDLE job = found->second;
    jobs_.erase(found);
    return job;
  }

 private:
  std::mutex mutex_;
  std::map<DWORD, HANDLE> jobs_;
};

JobTable& jobs() {
  static JobTable table;
  return table;
}

// A job that a process leaves only by asking to at its start (a program that
// asks would fail to start otherwise). Killed on close, for the children the
// program waits for: whatever is left of them ends with the job's last
// handle, also when the program itself ends without unwinding.
HANDLE newJob(bool killedOnClose) {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_BREAKAWAY_OK | (killedOnClose ? JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE : 0);
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

// The suspended child joins the job before it runs a single instruction, so
// nothing it starts escapes. Without a job (the system refused one) it is
// still killed, alone.
void startInJob(const PROCESS_INFORMATION& process, bool killedOnClose) {
  if (HANDLE job = newJob(killedOnClose)) {
    if (AssignProcessToJobObject(job, process.hProcess)) jobs().add(process.dwProcessId, job);
    else CloseHandle(job);
  }
  ResumeThread(process.hThread);
}

void closeJob(DWORD pid) {
  if (HANDLE job = jobs().take(pid)) CloseHandle(job);
}

HANDLE inheritableCopy(HANDLE source) {
  HANDLE copy = nullptr;
  if (!source || source == INVALID_HANDLE_VALUE) return nullptr;
  const HANDLE self = GetCurrentProcess();
  return DuplicateHandle(self, source, self, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS) ? copy : nullptr;
}

// Every piece to onOutput as it comes; the result keeps the tail.
void readOutput(HANDLE pipe, const ChildSpec& spec, ChildResult& result) {
  OutputTail tail;
  char buf[16384];
  DWORD n = 0;
  while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0) {
    const std::string_view piece(buf, n);
    if (spec.onOutput) spec.onOutput(piece);
    tail.add(piece);
  }
  tail.finishInto(result);
}

// Reads like readOutput until the deadline; false when it came first. An
// anonymous pipe cannot wait with a time-out, so it is peeked between short
// waits on the child.
bool readOutputUntil(HANDLE pipe, HANDLE child, const ChildSpec& spec, ChildResult& result,
                     std::chrono::steady_clock::time_point deadline) {
  OutputTail tail;
  char buf[16384];
  for (;;) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) break;  // every writer has gone
    if (waiting == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        tail.finishInto(result);
        return false;
      }
      WaitForSingleObject(child, 5);
      continue;
    }
    DWORD n = 0;
    if (!ReadFile(pipe, buf, std::min<DWORD>(waiting, sizeof buf), &n, nullptr) || n == 0) break;
    const std::string_view piece(buf, n);
    if (spec.onOutput) spec.onOutput(piece);
    tail.add(piece);
  }
  tail.finishInto(result);
  return true;
}

}  // namespace

ChildResult runChild(const ChildSpec& spec) {
  ChildResult result;
  if (spec.argv.empty()) {
    result.error = "no program to run";
    return result;
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  OwnedHandle nul(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                              nullptr));
  OwnedHandle readEnd, out, err;
  const bool capture = spec.captureOutput && spec.wait;
  if (capture) {
    HANDLE r = nullptr, w = nullptr;
    if (CreatePipe(&r, &w, &inherit, 0)) {
      readEnd.reset(r);
      out.reset(w);
      SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
    }
  } else {
    out.reset(inheritableCopy(GetStdHandle(STD_OUTPUT_HANDLE)));
    err.reset(inheritableCopy(GetStdHandle(STD_ERROR_HANDLE)));
  }
  if (!nul.get() || (capture && !readEnd.get())) {
    result.error = "cannot prepare the standard handles: " + systemErrorText(GetLastError());
    return result;
  }
  std::vector<HANDLE> inherited{nul.get()};
  for (HANDLE h : {out.get(), err.get()})
    if (h) inherited.push_back(h);
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) {
    result.error = "cannot start a process: " + systemErrorText(GetLastError());
    return result;
  }
  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  info.StartupInfo.hStdInput = nul.get();
  info.StartupInfo.hStdOutput = out.get();
  info.StartupInfo.hStdError = capture ? out.get() : err.get();
  info.lpAttributeList = attributes;

  const std::wstring program = widen(spec.argv[0]), cwd = widen(spec.cwd);
  std::wstring commandLine;
  for (const auto& arg : spec.argv) commandLine.append(commandLine.empty() ? L"" : L" ").append(quoteArgument(widen(arg)));
  std::wstring env = environmentBlock(spec);
  PROCESS_INFORMATION process{};
  const bool timed = capture && spec.timeLimit.has_value();
  const auto deadline = std::chrono::steady_clock::now() + spec.timeLimit.value_or(std::chrono::milliseconds(0));
  const bool inJob = endable(spec);
  BOOL ok = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                      inherited.size() * sizeof(HANDLE), nullptr, nullptr);
  if (ok)
    ok = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | (inJob ? CREATE_SUSPENDED : 0),
                        env.data(),
                        cwd.empty() ? nullptr : cwd.c_str(), &info.StartupInfo, &process);
  const DWORD failure = ok ? 0 : GetLastError();
  DeleteProcThreadAttributeList(attributes);
  // The parent's copies close, so the output pipe ends with the child.
  nul.reset();
  out.reset();
  err.reset();
  if (!ok) {
    const bool noFolder = !cwd.empty() && GetFileAttributesW(cwd.c_str()) == INVALID_FILE_ATTRIBUTES;
    result.error = (noFolder ? "cannot use the folder " + spec.cwd : "fork/exec " + spec.argv[0]) + ": " +
                   systemErrorText(failure);
    return result;
  }
  if (inJob) startInJob(process, spec.wait);
  CloseHandle(process.hThread);
  OwnedHandle child(process.hProcess);
  result.started = true;
  result.pid = static_cast<int>(process.dwProcessId);
  if (spec.onStarted) spec.onStarted(result.pid);
  if (!spec.wait) return result;
  if (capture && !timed) readOutput(readEnd.get(), spec, result);
  if (timed) {
    const bool ended = readOutputUntil(readEnd.get(), child.get(), spec, result, deadline);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!ended || WaitForSingleObject(child.get(), static_cast<DWORD>(std::max<long long>(left.count(), 0))) !=
                      WAIT_OBJECT_0) {
      killChild(result.pid);  // the job: the child and whatever it started
      result.timedOut = true;
    }
  }
  WaitForSingleObject(child.get(), INFINITE);
  closeJob(process.dwProcessId);  // what the child left running ends with it
  DWORD code = 0;
  GetExitCodeProcess(child.get(), &code);
  result.exitCode = static_cast<int>(code);
  return result;
}

std::string killChild(int pid) {
  if (pid <= 0) return "process not started";
  const OwnedHandle job(jobs().take(static_cast<DWORD>(pid)));
  // The whole job: the child and whatever it started (git's index-pack and ssh).
  const bool jobEnded = job.get() && TerminateJobObject(job.get(), 1);
  OwnedHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  if (!process.get()) {
    const DWORD failure = GetLastError();
    return failure == ERROR_INVALID_PARAMETER ? "" : systemErrorText(failure);  // already gone
  }
  if (!jobEnded && !TerminateProcess(process.get(), 1)) {
    const DWORD failure = GetLastError();
    if (WaitForSingleObject(process.get(), 0) != WAIT_OBJECT_0) return systemErrorText(failure);
  }
  WaitForSingleObject(process.get(), INFINITE);
  return "";
}

std::optional<int> childEnded(int pid) {
  if (pid <= 0) return std::nullopt;
  OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  if (!process.get() || WaitForSingleObject(process.get(), 0) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  if (!GetExitCodeProcess(process.get(), &code)) return std::nullopt;
  closeJob(static_cast<DWORD>(pid));
  return static_cast<int>(code);
}

// Only .exe and .com files: CreateProcessW would hand a .bat or .cmd to the
// command interpreter.
std::string findExecutable(const std::string& name) {
  if (name.empty() || name.find_first_of("/\\:") != std::string::npos) return {};
  std::wstring path(32767, L'\0');
  path.resize(GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size())));
  const std::wstring base = widen(name), tail = base.size() > 4 ? upper(base.substr(base.size() - 4)) : L"";
  const std::vector<std::wstring> names =
      tail == L".EXE" || tail == L".COM" ? std::vector<std::wstring>{base}
                                         : std::vector<std::wstring>{base + L".exe", base + L".com"};
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(L';', start);
    if (end == std::wstring::npos) end = path.size();
    std::wstring dir = path.substr(start, end - start);
    start = end + 1;
    dir.erase(std::remove(dir.begin(), dir.end(), L'"'), dir.end());
    const bool absolute = (dir.size() >= 3 && std::iswalpha(dir[0]) && dir[1] == L':' &&
                           (dir[2] == L'\\' || dir[2] == L'/')) || dir.rfind(L"\\\\", 0) == 0;
    if (!absolute) continue;  // never the working directory
    if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
    for (const auto& candidate : names) {
      const DWORD attributes = GetFileAttributesW((dir + candidate).c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return narrow(dir + candidate);
    }
  }
  return {};
}

}  // namespace vorla::platform
