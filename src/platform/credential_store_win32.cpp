// Remembered credentials in the Windows Credential Manager: one generic
// credential per secret name, target "vorlasdk/<secret>", user name = login,
// blob = password (UTF-8), persisted for the local machine's user.
#include <windows.h>
#include <wincred.h>

#include "platform/credential_store.h"

namespace vorla::platform {
namespace {

class CredentialManagerStore : public CredentialStore {
 public:
  bool available() override { return true; }

  std::optional<Credentials> load(const std::string& secretName) override {
    PCREDENTIALA cred = nullptr;
    if (!CredReadA(credentialEntryName(secretName).c_str(), CRED_TYPE_GENERIC, 0, &cred)) {
      return std::nullopt;
    }
    Credentials out;
    if (cred->UserName) out.login = cred->UserName;
    out.password.assign(reinterpret_cast<const char*>(cred->CredentialBlob), cred->CredentialBlobSize);
    CredFree(cred);
    return out;
  }

  bool save(const std::string& secretName, const Credentials& credentials) override {
    std::string target = credentialEntryName(secretName);
    CREDENTIALA cred{};
    cred.Type = CRED_TYPE_GENERIC;
    cred.TargetName = const_cast<char*>(target.c_str());
    cred.UserName = const_cast<char*>(credentials.login.c_str());
    cred.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(credentials.password.data()));
    cred.CredentialBlobSize = static_cast<DWORD>(credentials.password.size());
    cred.Persist = CRED_PERSIST_LOCAL_MACHINE;
    return CredWriteA(&cred, 0) != FALSE;
  }
};

}  // namespace

std::unique_ptr<CredentialStore> makeSystemCredentialStore() {
  return std::make_unique<CredentialManagerStore>();
}

}  // namespace vorla::platform
