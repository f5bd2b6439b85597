#pragma once
// Helpers for tests that use the real Secret Service (a private D-Bus session
// with an unlocked keyring, as scripts/test.sh provides).
#include <string>

#include "platform/credential_store.h"

namespace vorla::test {

// Empty when the system credential store can be used; otherwise the reason to skip.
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

}  // namespace vorla::test

// Skips the current test when no Secret Service is reachable.
#define VORLA_REQUIRE_KEYRING()                                              \
  do {                                                                       \
    std::string reason_ = ::vorla::test::keyringUnavailableReason();         \
    if (!reason_.empty()) GTEST_SKIP() << reason_;                           \
  } while (0)
