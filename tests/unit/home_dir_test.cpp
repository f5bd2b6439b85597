// The user's home directory from the environment: HOMEDRIVE followed by
// HOMEPATH, else USERPROFILE, on every system; only an absolute path counts.
// The password-database fallback of POSIX is tested with the program's files.
#include <gtest/gtest.h>

#include <optional>

#include "platform/home_dir.h"
#include "support/env_override.h"

namespace vorla {
namespace {

using Value = std::optional<std::string>;

#ifdef _WIN32
const std::string kDrive = "C:";  // "\Users\ada" alone is relative to the current drive
#else
const std::string kDrive;
#endif

TEST(HomeDir, TheDriveAndPathComeFirstThenTheProfile) {
  const struct Case {
    const char* what;
    Value homeDrive, homePath, userProfile;
    std::string home;
  } cases[] = {
      {"drive and path", kDrive, "/Users/ada", kDrive + "/Users/other", kDrive + "/Users/ada"},
      {"the profile when drive and path are unset", std::nullopt, std::nullopt, kDrive + "/Users/ada",
       kDrive + "/Users/ada"},
      {"the profile when drive and path are empty", "", "", kDrive + "/Users/ada", kDrive + "/Users/ada"},
#ifdef _WIN32
      {"a relative drive and path give way to the profile", "", "relative\\dir", "C:/Users/ada", "C:/Users/ada"},
      {"backslashes", "D:", "\\Users\\ada", std::nullopt, "D:\\Users\\ada"},
      {"a network share", "", "\\\\server\\homes\\ada", std::nullopt, "\\\\server\\homes\\ada"},
      {"a drive without a path is relative", "C:", std::nullopt, std::nullopt, ""},
      {"a relative profile is refused", std::nullopt, std::nullopt, "Users\\ada", ""},
#endif
  };
  for (const auto& c : cases) {
    test::EnvOverride env;
    env.set("HOMEDRIVE", c.homeDrive);
    env.set("HOMEPATH", c.homePath);
    env.set("USERPROFILE", c.userProfile);
    EXPECT_EQ(platform::UserHomeDir(), c.home) << c.what;
  }
}

// The working-folder check reads the system's own variable, whatever
// HOMEDRIVE and HOMEPATH say.
TEST(HomeDir, TheSystemsOwnVariableNamesTheHomeOfTheFolderCheck) {
#ifdef _WIN32
  const std::string own = "USERPROFILE", other = "HOME", missing = "%userprofile% is not defined";
#else
  const std::string own = "HOME", other = "USERPROFILE", missing = "$HOME is not defined";
#endif
  const struct Case {
    const char* what;
    Value ownValue;
    std::string path, error;
  } cases[] = {
      {"set", kDrive + "/Users/ada", kDrive + "/Users/ada", ""},
      {"unset", std::nullopt, "", missing},
      {"empty", "", "", missing},
  };
  for (const auto& c : cases) {
    test::EnvOverride env;
    env.set("HOMEDRIVE", kDrive);
    env.set("HOMEPATH", "/Users/elsewhere");
    env.set(other, kDrive + "/Users/other");
    env.set(own, c.ownValue);
    const platform::SystemHome home = platform::systemHomeDir();
    EXPECT_EQ(home.path, c.path) << c.what;
    EXPECT_EQ(home.error, c.error) << c.what;
  }
}

}  // namespace
}  // namespace vorla
