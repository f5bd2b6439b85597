#pragma once
// Credential stores for tests. The real Secret Service is used only on the
// private D-Bus session that scripts/test.sh starts, with a fresh keyring of
// its own; the script says so with VORLA_PRIVATE_KEYRING=1. Without it the
// tests of the real store are skipped (failed under CI), so a run on a
// desktop never writes into the developer's own login keyring. Tests that
// are not about the store put a MemoryStore in place.
#include <map>
#include <string>

#include "platform/credential_store.h"
#include "support/skip_or_fail.h"

namespace vorla::test {

// Empty when the system credential store may be used; otherwise the reason to skip.
std::string keyringUnavailableReason();

// A secret name no other test uses (tests share one keyring).
std::string uniqueSecretName(const std::string& base);

// A credential store that cannot be reached, as on a machine without one.
class UnreachableStore : public platform::CredentialStore {
 public:
  bool available() override { return false; }
  std::optional<platform::Credentials> load(const std::string&) override { return std::nullopt; }
  bool save(const std::string&, const platform::Credentials&) override { return false; }
};

// A reachable store that keeps its entries in this object.
class MemoryStore : public platform::CredentialStore {
 public:
  bool available() override { return true; }
  std::optional<platform::Credentials> load(const std::string& secretName) override;
  bool save(const std::string& secretName, const platform::Credentials& credentials) override;

 private:
  std::map<std::string, platform::Credentials> entries_;
};

}  // namespace vorla::test

// Skips the current test (fails it under CI) unless the private Secret Service is there.
#define VORLA_REQUIRE_KEYRING()                                              \
  do {                                                                       \
    std::string reason_ = ::vorla::test::keyringUnavailableReason();         \
    if (!reason_.empty()) VORLA_SKIP_OR_FAIL() << reason_;                   \
  } while (0)
