// Whole-file replacement on Windows: an owner-only temporary file beside the
// target, flushed, then moved over it with MoveFileExW, which replaces the
// target in one step and returns only once the move is on disk. A target that
// another program holds open without delete sharing cannot be replaced: the
// error says so and the target keeps its content.
#include <windows.h>
#include <sddl.h>

#include <atomic>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/atomic_file_fault.h"
#include "platform/wide_text_win32.h"

namespace vorla::platform {
namespace {

// A step that the test seam makes fail, with the error the system would give.
bool injected(const char* step) {
  if (atomicWriteFaultAt(step)) {
    SetLastError(ERROR_WRITE_FAULT);
    return true;
  }
  return false;
}

std::string failure(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + systemErrorText(GetLastError());
}

// Full control for the user running the program only, none inherited from
// the folder.
class OwnerOnly {
 public:
  OwnerOnly() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    wchar_t* sid = nullptr;
    if (size && GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) {
      const std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
      ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd_, nullptr);
      LocalFree(sid);
    }
    CloseHandle(token);
  }
  ~OwnerOnly() {
    if (sd_) LocalFree(sd_);
  }
  OwnerOnly(const OwnerOnly&) = delete;
  OwnerOnly& operator=(const OwnerOnly&) = delete;
  SECURITY_ATTRIBUTES* attributes() {
    attributes_ = {sizeof attributes_, sd_, FALSE};
    return sd_ ? &attributes_ : nullptr;
  }

 private:
  PSECURITY_DESCRIPTOR sd_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

std::wstring temporaryName(const std::wstring& target) {
  static std::atomic<unsigned> counter{0};
  return target + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) +
         L"-" + std::to_wstring(counter++);
}

bool writeAll(HANDLE file, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    const size_t left = content.size() - done;
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file, content.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

}  // namespace

std::string writeFileAtomically(const std::string& path, const std::string& content) {
  const std::wstring target = widen(path), temp = temporaryName(target);
  OwnerOnly ownerOnly;
  const HANDLE file = injected("create") ? INVALID_HANDLE_VALUE
                                         : CreateFileW(temp.c_str(), GENERIC_WRITE, 0, ownerOnly.attributes(),
                                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return failure("cannot create a file beside", path);
  if (injected("write") || !writeAll(file, content) || !FlushFileBuffers(file)) {
    std::string error = failure("cannot write", path);
    CloseHandle(file);
    DeleteFileW(temp.c_str());
    return error;
  }
  if (!CloseHandle(file)) {
    std::string error = failure("cannot write", path);
    DeleteFileW(temp.c_str());
    return error;
  }
  if (injected("rename") ||
      !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    std::string error = failure("cannot replace", path);
    DeleteFileW(temp.c_str());
    return error;
  }
  return {};
}

}  // namespace vorla::platform
