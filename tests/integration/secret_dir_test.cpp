// Remembered credentials: the OS credential store (a real Secret Service) and
// the legacy secret file, which is read but never written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/credential_store.h"
#include "session/secret_dir.h"
#include "support/console_capture.h"
#include "support/keyring.h"
#include "support/temp_home.h"

namespace {
namespace fs = std::filesystem;
using vorla::checkSecretDir;
using vorla::test::capture;

// Checks where checkSecretDir gets remembered credentials from and what it does when the file or
// its directory cannot be used. The file tests put an unreachable store in place first, so that
// the legacy file decides the result; the keyring tests save to the real store and read back.
// fileContent reads raw bytes to show that a file was left as it was.
std::string fileContent(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SecretDir, FirstRunCreatesAnEmptyOwnerOnlyFileAndRemembersNothing) {
  vorla::test::TempHome home;
  vorla::test::UnreachableStore store;
  // Declared after the store, so the override is destroyed first and never outlasts the store it
  // refers to.
  vorla::platform::CredentialStoreOverride use(store);
  vorla::SecretDir got;
  auto run = capture([&] { got = checkSecretDir(""); });
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(got.path, (home.programHome() / "secret").string());
  EXPECT_EQ(got.login, "");
  EXPECT_EQ(got.password, "");
  ASSERT_TRUE(fs::is_regular_file(got.path));
  EXPECT_EQ(fs::file_size(got.path), 0u);
  EXPECT_EQ(fs::status(got.path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(SecretDir, LegacyFileIsReadWhenTheStoreHasNothing) {
  vorla::test::TempHome home;
  vorla::test::UnreachableStore store;
  vorla::platform::CredentialStoreOverride use(store);
  // Login and password are encoded separately and joined by a dot. The newline at the end must not
  // disturb the password.
  home.writeFile("team", "bWFyaW8ucm9zc2lAdm9ybGE=.czNjcjN0\n");
  vorla::SecretDir got;
  auto run = capture([&] { got = checkSecretDir("team"); });
  EXPECT_EQ(run.exitStatus, std::nullopt);
  EXPECT_EQ(got.login, "mario.rossi@vorla");
  EXPECT_EQ(got.password, "s3cr3t");
}

// The byte number counts within one half, not the whole line: in "bWFyaW8=.c3!j" the bad character
// is at offset 2 of the password half. The third content has no dot at all and gets a message of
// its own.
TEST(SecretDir, MalformedLegacyContentEndsWithALogLine) {
  struct Case {
    const char* content;
    const char* logged;
  } cases[] = {{"bWFyaW8=.c3!j", "error: illegal base64 data at input byte 2\n"},
               {"bW!yaW8=.czNjcjN0", "error: illegal base64 data at input byte 2\n"},
               {"bWFyaW8", "error: the secret file "}};
  for (const auto& c : cases) {
    vorla::test::TempHome home;
    vorla::test::UnreachableStore store;
    vorla::platform::CredentialStoreOverride use(store);
    home.writeFile("secret", c.content);
    auto run = capture([] { checkSecretDir(""); });
    EXPECT_EQ(run.exitStatus, 1) << c.content;
    // "yyyy/MM/dd HH:mm:ss " in front of the message
    ASSERT_GT(run.err.size(), 20u) << c.content;
    // The time stamp takes 20 characters: 10 for the date, 8 for the time and two spaces.
    EXPECT_EQ(run.err.substr(20, std::string(c.logged).size()), c.logged) << run.err;
    EXPECT_EQ(run.err[4], '/');
  }
}

TEST(SecretDir, UncreatableHomeEndsWithStatusOne) {
  vorla::test::TempHome home;
  std::ofstream(home.path() / "plainfile") << "x";
  // A regular file as HOME makes it impossible to create a directory below it.
  home.env().set("HOME", (home.path() / "plainfile").string());
  auto run = capture([] { checkSecretDir(""); });
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("Not a directory"), std::string::npos) << run.err;
}

TEST(SecretDir, UncreatableFileIsReportedAndTheRunGoesOn) {
  vorla::test::TempHome home;
  vorla::test::UnreachableStore store;
  vorla::platform::CredentialStoreOverride use(store);
  vorla::SecretDir got;
  // 300 characters exceed the 255 that common file systems allow for one name.
  auto run = capture([&] { got = checkSecretDir(std::string(300, 's')); });
  EXPECT_EQ(run.exitStatus, std::nullopt);
  // Creating and reading both fail. The first message has no line end, so the two run together on
  // one line.
  EXPECT_EQ(run.out,
            "Unable to write file: File name too long"
            "File reading error File name too long\n");
  EXPECT_EQ(got.login, "");
}

TEST(SecretDirKeyring, StoredCredentialsWinOverTheLegacyFileWhichStaysUntouched) {
  VORLA_REQUIRE_KEYRING();
  vorla::test::TempHome home;
  // The keyring is real and may hold entries from earlier runs, hence a unique name.
  std::string name = vorla::test::uniqueSecretName("legacy");
  const std::string legacy = "b2xk.b2xk";  // old.old
  home.writeFile(name, legacy);
  // The store entry goes by rememberedEntryName(name), the file by the plain name. The password
  // ends in a two-byte UTF-8 character to show that it comes back unchanged.
  ASSERT_TRUE(vorla::platform::credentialStore().save(vorla::rememberedEntryName(name), {"new.user@vorla", "n3w pass\xc3\xa8"}));

  vorla::SecretDir got;
  capture([&] { got = checkSecretDir(name); });
  EXPECT_EQ(got.login, "new.user@vorla");
  EXPECT_EQ(got.password, "n3w pass\xc3\xa8");
  EXPECT_EQ(fileContent(home.programHome() / name), legacy);
}

TEST(SecretDirKeyring, EntriesAreFoundAgainBySecretNameOnly) {
  VORLA_REQUIRE_KEYRING();
  auto& store = vorla::platform::credentialStore();
  std::string a = vorla::test::uniqueSecretName("a");
  std::string b = vorla::test::uniqueSecretName("b");
  ASSERT_TRUE(store.save(a, {"la", "pa"}));
  ASSERT_TRUE(store.save(b, {"lb", "pb"}));
  ASSERT_TRUE(store.save(a, {"la2", "pa2"}));  // replaces, does not add
  auto gotA = store.load(a);
  auto gotB = store.load(b);
  // Both must hold a value before they are dereferenced below.
  ASSERT_TRUE(gotA && gotB);
  EXPECT_EQ(gotA->login, "la2");
  EXPECT_EQ(gotA->password, "pa2");
  // Replacing the entry of a must leave b alone.
  EXPECT_EQ(gotB->login, "lb");
  EXPECT_FALSE(store.load(vorla::test::uniqueSecretName("never-saved")));
  // A password that is not UTF-8 could not be given back unchanged: refused, no crash.
  std::string c = vorla::test::uniqueSecretName("latin1");
  EXPECT_FALSE(store.save(c, {"lc", "caf\xe8"}));
  // The refused save must leave no entry behind.
  EXPECT_FALSE(store.load(c));
}

}  // namespace
