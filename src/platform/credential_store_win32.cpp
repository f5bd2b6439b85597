// Remembered credentials in the Windows Credential Manager: one generic
// credential per secret name, target "vorlasdk/<secret>", user name = login,
// blob = password (UTF-8), persisted for the local machine's user. The wide
// calls keep a login outside the ANSI code page intact.
#include <windows.h>
#include <wincred.h>

#include "platform/credential_store.h"
#include "platform/wide_text_win32.h"

namespace vorla::platform {
namespace {

class CredentialManagerStore : public CredentialStore {
 public:
  bool available() override { return true; }

  std::optional<Credentials> load(const std::string& secretName) override {
    PCREDENTIALW cred = nullptr;
    if (!CredReadW(widen(credentialEntryName(secretName)).c_str(), CRED_TYPE_GENERIC, 0, &cred)) {
      return std::nullopt;
    }
    Credentials out;
    if (cred->UserName) out.login = narrow(cred->UserName);
    out.password.assign(reinterpret_cast<const char*>(cred->CredentialBlob), cred->CredentialBlobSize);
    SecureZeroMemory(cred->CredentialBlob, cred->CredentialBlobSize);
    CredFree(cred);
    return out;
  }

  bool save(const std::string& secretName, const Credentials& credentials) override {
    std::wstring target = widen(credentialEntryName(secretName)), login = widen(credentials.login);
    std::string password = credentials.password;
    CREDENTIALW cred{};
    cred.Type = CRED_TYPE_GENERIC;
    cred.TargetName = target.data();
    cred.UserName = login.data();
    cred.CredentialBlob = reinterpret_cast<LPBYTE>(password.data());
    cred.CredentialBlobSize = static_cast<DWORD>(password.size());
    cred.Persist = CRED_PERSIST_LOCAL_MACHINE;
    const bool saved = CredWriteW(&cred, 0) != FALSE;
    SecureZeroMemory(password.data(), password.size());
    return saved;
  }
};

}  // namespace

std::unique_ptr<CredentialStore> makeSystemCredentialStore() {
  return std::make_unique<CredentialManagerStore>();
}

}  // namespace vorla::platform
