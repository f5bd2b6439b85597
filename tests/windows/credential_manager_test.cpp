// The Windows Credential Manager as the credential store. It writes to the
// user's own store, so it runs only where that store is a throw-away one: the
// wine prefix of scripts/test.sh, which sets VORLA_TEST_CREDENTIAL_MANAGER.
#include <gtest/gtest.h>
#include <windows.h>
#include <wincred.h>

#include <atomic>
#include <cstdlib>

#include "platform/credential_store.h"
#include "platform/wide_text_win32.h"

namespace vorla {
namespace {

// Saves and loads logins through the system credential store under a secret name made fresh for
// each test, then deletes the entry. One test goes through the store both ways; the other reads
// the entry back with the Windows API to pin down its name, user and persistence.
class CredentialManager : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* allowed = std::getenv("VORLA_TEST_CREDENTIAL_MANAGER");
    if (!allowed || std::string(allowed) != "1")
      GTEST_SKIP() << "writes to the user's own Credential Manager; runs in the throw-away wine prefix of "
                      "scripts/test.sh (VORLA_TEST_CREDENTIAL_MANAGER=1)";
    // Process id and counter give names such as test-4242-0 and test-4242-1, so neither tests nor
    // parallel runs meet in one entry.
    static std::atomic<int> counter{0};
    secret_ = "test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
  }
  void TearDown() override {
    // TearDown also runs after a skip; the name is then still empty and nothing is deleted.
    if (!secret_.empty())
      CredDeleteW(platform::widen(platform::credentialEntryName(secret_)).c_str(), CRED_TYPE_GENERIC, 0);
  }
  std::string secret_;
};

TEST_F(CredentialManager, ASavedEntryIsLoadedBackAndReplaced) {
  auto store = platform::makeSystemCredentialStore();
  ASSERT_TRUE(store->available());
  // Nothing is stored under this name yet, so what loads later comes from the saves below.
  EXPECT_FALSE(store->load(secret_).has_value());

  const struct Case {
    const char* what;
    platform::Credentials credentials;
  } cases[] = {
      {"plain", {"mario.rossi@vorla", "s3cret"}},
      {"replaced, with text outside the ANSI code page", {"jos\xC3\xA9", "p\xC3\xA4ss \xE2\x82\xAC:;\""}},
  };
  // Both cases save under the same name, so the second must overwrite the first.
  for (const auto& c : cases) {
    ASSERT_TRUE(store->save(secret_, c.credentials)) << c.what;
    const auto loaded = store->load(secret_);
    ASSERT_TRUE(loaded.has_value()) << c.what;
    EXPECT_EQ(loaded->login, c.credentials.login) << c.what;
    EXPECT_EQ(loaded->password, c.credentials.password) << c.what;
  }
  EXPECT_FALSE(store->load(secret_ + "-other").has_value());
}

TEST_F(CredentialManager, TheEntryIsAGenericCredentialNamedAfterTheSecret) {
  auto store = platform::makeSystemCredentialStore();
  ASSERT_TRUE(store->save(secret_, {"ada", "pw"}));
  PCREDENTIALW raw = nullptr;
  // The prefix is spelled out here, so a changed entry name fails the test. The assertion also
  // stops it before raw is used while null.
  ASSERT_TRUE(CredReadW(platform::widen("vorlasdk/" + secret_).c_str(), CRED_TYPE_GENERIC, 0, &raw));
  EXPECT_EQ(raw->Persist, static_cast<DWORD>(CRED_PERSIST_LOCAL_MACHINE));
  EXPECT_EQ(platform::narrow(raw->UserName), "ada");
  // CredReadW allocated the block that raw points into, so it is freed after the last read.
  CredFree(raw);
}

}  // namespace
}  // namespace vorla
