#pragma once
// The operating system's per-user credential store, where remembered logins
// live: the Secret Service on Linux, the Credential Manager on Windows, the
// Keychain on macOS. Entries are found again from the secret name.
#include <memory>
#include <optional>
#include <string>

namespace vorla::platform {

struct Credentials {
  std::string login;
  std::string password;
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // Whether the store can be reached now.
  virtual bool available() = 0;
  // The entry for `secretName`; nullopt when there is none or the store is unreachable.
  virtual std::optional<Credentials> load(const std::string& secretName) = 0;
  // Creates or replaces the entry; false when the store refused or is unreachable.
  virtual bool save(const std::string& secretName, const Credentials& credentials) = 0;
};

// The store of this operating system (or the one a test put in place).
CredentialStore& credentialStore();

// The real store of this operating system; implemented per OS.
std::unique_ptr<CredentialStore> makeSystemCredentialStore();

// Test seam: while it lives, credentialStore() returns `store`.
class CredentialStoreOverride {
 public:
  explicit CredentialStoreOverride(CredentialStore& store);
  ~CredentialStoreOverride();
  CredentialStoreOverride(const CredentialStoreOverride&) = delete;
  CredentialStoreOverride& operator=(const CredentialStoreOverride&) = delete;

 private:
  CredentialStore* saved_;
};

// Label and service name of the entries, shared by the implementations.
inline std::string credentialEntryName(const std::string& secretName) {
  return "vorlasdk/" + secretName;
}

}  // namespace vorla::platform
