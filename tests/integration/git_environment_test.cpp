// git children run clean: variables in the user's environment that would
// point git at another index or object store, or add settings of their own,
// change nothing of what git does to the working copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scm/git_command.h"
#include "support/env_override.h"

using namespace vorla;
namespace fs = std::filesystem;

namespace {

// Runs git through the program's own runGitOn, the code under test. A failed run is only recorded
// with EXPECT, so the test goes on and the output still comes back; one early failure can bring
// down later expectations.
std::string gitOk(const fs::path& dir, const std::vector<std::string>& args) {
  const scm::GitRun run = scm::runGitOn(dir.string(), args);
  EXPECT_TRUE(run.ok) << run.error << "\n" << run.output;
  return run.output;
}

TEST(GitEnvironment, AHostileEnvironmentChangesNothing) {
  test::TempDir dir;
  const fs::path copy = dir.path() / "copy", hostile = dir.path() / "hostile";
  fs::create_directories(copy);
  // The objects folder has to exist up front, as fs::is_empty further down throws on a missing
  // path. The index file is left out, so its mere presence would show a leak.
  fs::create_directories(hostile / "objects");
  test::EnvOverride env;
  env.set("GIT_INDEX_FILE", (hostile / "index").string());
  env.set("GIT_OBJECT_DIRECTORY", (hostile / "objects").string());
  env.set("GIT_ALTERNATE_OBJECT_DIRECTORIES", (hostile / "objects").string());
  // git reads settings from the environment in two ways, this string and the GIT_CONFIG_COUNT
  // list, and both outrank the repository's own config. A leak of either would therefore show in
  // the log line.
  env.set("GIT_CONFIG_PARAMETERS", "'user.name'='Mallory' 'core.hooksPath'='" + hostile.string() + "'");
  env.set("GIT_CONFIG_COUNT", "1");
  env.set("GIT_CONFIG_KEY_0", "user.email");
  env.set("GIT_CONFIG_VALUE_0", "mallory@example.invalid");
  std::ofstream(hostile / "pre-commit") << "#!/bin/sh\ntouch " << (hostile / "hook-ran").string() << "\n";
  // git skips a hook that is not executable, so without this bit the missing hook-ran file would
  // prove nothing.
  fs::permissions(hostile / "pre-commit", fs::perms::owner_all);

  gitOk(copy, {"init", "-q"});
  gitOk(copy, {"config", "user.name", "Dev"});
  gitOk(copy, {"config", "user.email", "dev@example.invalid"});
  std::ofstream(copy / "README") << "hello\n";
  gitOk(copy, {"add", "README"});
  gitOk(copy, {"commit", "-q", "-m", "first"});

  EXPECT_EQ(gitOk(copy, {"log", "--format=%an <%ae>"}), "Dev <dev@example.invalid>\n");
  EXPECT_EQ(gitOk(copy, {"ls-files"}), "README\n") << "the working copy's own index";
  EXPECT_TRUE(fs::exists(copy / ".git" / "index"));
  EXPECT_FALSE(fs::exists(hostile / "index"));
  EXPECT_TRUE(fs::is_empty(hostile / "objects")) << "no object written elsewhere";
  EXPECT_FALSE(fs::exists(hostile / "hook-ran"));
  // The repository stands on its own once the variables are gone too.
  env.unset("GIT_OBJECT_DIRECTORY");
  env.unset("GIT_ALTERNATE_OBJECT_DIRECTORIES");
  // fsck follows the commit to its tree and blob, so an object stored only in the other folder
  // would fail it.
  gitOk(copy, {"fsck", "--no-progress"});
}

TEST(GitEnvironment, OnlyVariablesThatRedirectGitAreCleared) {
  // Matching ignores case and takes whole names, with a number after the numbered prefixes:
  // GIT_CONFIG_KEY_12 is cleared, while GIT_CONFIG_KEYS and GIT_INDEX_FILES stay.
  struct Case {
    const char* name;
    bool cleared;
  } cases[] = {
      {"GIT_INDEX_FILE", true},   {"git_index_file", true},     {"GIT_CONFIG_PARAMETERS", true},
      {"GIT_CONFIG_KEY_12", true}, {"GIT_CONFIG_VALUE_0", true}, {"GIT_SSH_COMMAND", true},
      {"GIT_EXEC_PATH", true},    {"GIT_COMMON_DIR", true},     {"GIT_NAMESPACE", true},
      {"GIT_TRACE", false},       {"GIT_CONFIG_GLOBAL", false}, {"GIT_CONFIG_KEYS", false},
      {"HOME", false},            {"GIT_INDEX_FILES", false},   {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(scm::clearedForGit(c.name), c.cleared) << c.name;
}

}  // namespace
