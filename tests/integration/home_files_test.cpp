// The program's home and files against odd homes and planted files: a home
// that is unset or relative, secret names that are paths, links, modes.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/credential_store.h"
#include "platform/home_dir.h"
#include "session/environment.h"
#include "session/secret_dir.h"
#include "support/console_capture.h"
#include "support/keyring.h"
#include "support/temp_home.h"

namespace {
namespace fs = std::filesystem;
using vorla::checkSecretDir;
using vorla::test::capture;

// Reads the mode of the entry itself without following a link. The mask keeps the nine permission
// bits and drops set-user-ID, set-group-ID and sticky.
fs::perms modeOf(const fs::path& p) { return fs::symlink_status(p).permissions() & fs::perms::all; }

// Covers HOME missing, empty and relative. Each must give the directory from the user's password
// entry, since a relative home would depend on the current directory.
TEST(HomeDir, AnUnsetOrRelativeHomeComesFromThePasswordDatabase) {
  const std::string fromDatabase = ::getpwuid(::getuid())->pw_dir;
  for (std::optional<std::string> home : {std::optional<std::string>(), std::optional<std::string>(""),
                                          std::optional<std::string>("relative/dir")}) {
    // Made afresh in each round, so every value is set over a clean environment.
    vorla::test::TempHome temp;
    temp.env().set("HOME", home);
    EXPECT_EQ(vorla::platform::UserHomeDir(), fromDatabase) << home.value_or("unset");
    EXPECT_EQ(vorla::programHomeDir(), (fs::path(fromDatabase) / ".vorlasdk").string());
  }
}

TEST(SecretDir, ASecretNameThatIsAPathIsRefusedAndNothingIsCreated) {
  vorla::test::TempHome home;
  vorla::test::UnreachableStore store;
  // Declared after the store it refers to, so it is destroyed first and never outlasts it.
  vorla::platform::CredentialStoreOverride use(store);
  // The last name needs its explicit length: built from the bare literal it would end at the NUL
  // and become "a", a valid name.
  for (const std::string& name : std::vector<std::string>{"../../x", "/abs/path", "/etc/passwd", ".", "..",
                                                          "a/b", std::string("a\0b", 3)}) {
    auto run = capture([&] { checkSecretDir(name); });
    EXPECT_EQ(run.exitStatus, 1) << name;
    EXPECT_NE(run.out.find("Error: the secret name must be one plain file name"), std::string::npos) << name;
  }
  EXPECT_FALSE(fs::exists(home.path() / "x"));
  // The program home must not exist either, so a bad name has to be refused before any folder is
  // made.
  EXPECT_FALSE(fs::exists(home.programHome()));
}

TEST(SecretDir, LinksAreNeverFollowedAndAReadableLegacyFileBecomesOwnerOnly) {
  vorla::test::TempHome home;
  vorla::test::UnreachableStore store;
  vorla::platform::CredentialStoreOverride use(store);
  fs::create_directories(home.programHome());
  // A dangling link: its target is not created.
  fs::create_symlink(home.path() / "planted-target", home.programHome() / "dangling");
  // Opening a dangling link for writing would normally create the file it points to. The call must
  // return without ending the program, yet leave the target absent.
  auto run = capture([] { checkSecretDir("dangling"); });
  EXPECT_EQ(run.exitStatus, std::nullopt);
  EXPECT_FALSE(fs::exists(home.path() / "planted-target"));
  // A link to another file: its content is not taken as the login.
  std::ofstream(home.path() / "other") << "bWFyaW8=.czNjcjN0";
  // The linked file holds the same text as the legacy file below, which does yield a login. An
  // empty login here therefore comes from refusing the link, not from unreadable content.
  fs::create_symlink(home.path() / "other", home.programHome() / "linked");
  vorla::SecretDir got;
  run = capture([&] { got = checkSecretDir("linked"); });
  EXPECT_EQ(got.login, "");
  EXPECT_EQ(run.out, "File reading error not a regular file\n");
  // A legacy file others may read is read, then owner-only.
  home.writeFile("legacy", "bWFyaW8=.czNjcjN0");
  // Replaces the mode whatever the umask gave, so the file is certain to be readable by others
  // before the call and the 0600 seen afterwards comes from checkSecretDir.
  fs::permissions(home.programHome() / "legacy", fs::perms(0644), fs::perm_options::replace);
  run = capture([&] { got = checkSecretDir("legacy"); });
  EXPECT_EQ(got.login, "mario");
  EXPECT_EQ(modeOf(home.programHome() / "legacy"), fs::perms(0600));
}

TEST(SecretDir, ANewProgramHomeIsOwnerOnlyAndAnExistingOneKeepsItsMode) {
  vorla::test::TempHome home;
  vorla::test::UnreachableStore store;
  vorla::platform::CredentialStoreOverride use(store);
  // An empty secret name is accepted and still creates the program home.
  capture([] { checkSecretDir(""); });
  EXPECT_EQ(modeOf(home.programHome()), fs::perms(0700));
  // A mode other than 0700 is needed here, or the second call could reset it unnoticed.
  fs::permissions(home.programHome(), fs::perms(0750), fs::perm_options::replace);
  capture([] { checkSecretDir(""); });
  EXPECT_EQ(modeOf(home.programHome()), fs::perms(0750));
}

TEST(SecretDirKeyring, ARememberedEntryIsOnlyFoundForTheServerItWasTypedFor) {
  VORLA_REQUIRE_KEYRING();
  vorla::test::TempHome home;
  // A unique name keeps entries from other runs in the same keyring from being found by mistake.
  const std::string name = vorla::test::uniqueSecretName("keyed");
  // Host and Env are set before the entry is saved because its name has to reflect both. The loop
  // below looks up the same secret name under other values and must find nothing.
  home.env().set("Host", "https://api.one.test");
  home.env().set("Env", "qa");
  ASSERT_TRUE(vorla::platform::credentialStore().save(vorla::rememberedEntryName(name), {"me", "pw-one"}));
  vorla::SecretDir got;
  capture([&] { got = checkSecretDir(name); });
  EXPECT_EQ(got.password, "pw-one");
  // Each pair changes one value and keeps the other, so both are shown to matter on their own:
  // first a different host with the same Env, then the same host with a different Env.
  for (auto [host, env] : {std::pair{"https://evil.test", "qa"}, std::pair{"https://api.one.test", "prod"}}) {
    home.env().set("Host", host);
    home.env().set("Env", env);
    capture([&] { got = checkSecretDir(name); });
    EXPECT_EQ(got.login, "") << host << " " << env;
    EXPECT_EQ(got.password, "") << host << " " << env;
  }
}

}  // namespace
