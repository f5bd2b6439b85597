// Clones through the git library over SSH on Windows: run under wine by
// tests/windows/wine_runs.sh, which starts a loopback sshd (git@127.0.0.1:22,
// repository ws/repo.git with the branches main and feature) and names in
// VORLA_SSH_FIXTURE a folder holding the authorized ed25519 key (id_ed25519),
// a key the server does not know (id_other) and the server's known_hosts lines.
// Without that folder the binary fails: it has nothing to clone from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "scm/git_clone.h"
#include "support/console_capture.h"
#include "support/file_text.h"
#include "support/temp_home.h"

using namespace vorla;
namespace fs = std::filesystem;

namespace {

struct WineCloneCase {
  const char* name;
  const char* keyFile;
  bool hostKnown;
  const char* branch;
  const char* errorHolds;  // empty: the clone succeeds
};
void PrintTo(const WineCloneCase& c, std::ostream* os) { *os << c.name; }

class WineGitOverSsh : public ::testing::TestWithParam<WineCloneCase> {
 protected:
  void SetUp() override {
    const char* fixture = std::getenv("VORLA_SSH_FIXTURE");
    ASSERT_NE(fixture, nullptr) << "VORLA_SSH_FIXTURE names no sshd fixture (tests/windows/wine_runs.sh sets it)";
    fixture_ = fixture;
    const fs::path ssh = home_.path() / ".ssh";
    fs::create_directories(ssh);
    for (const char* key : {"id_ed25519", "id_other"}) fs::copy_file(fixture_ / key, ssh / key);
    session_.UrlGit = "127.0.0.1";
    session_.WorkspaceGit = "ws";
  }

  fs::path fixture_;
  test::TempHome home_;
  LoginRes session_;
  RepoListStruct repo_{"comp", "repo", "1"};
};

TEST_P(WineGitOverSsh, ClonesOnlyWithTheServersKeyAndAKnownHost) {
  const WineCloneCase& c = GetParam();
  const fs::path knownHosts = home_.path() / ".ssh" / "known_hosts";
  if (c.hostKnown) fs::copy_file(fixture_ / "known_hosts", knownHosts);
  const fs::path target = home_.path() / "vorlasdk" / "comp" / "repo";
  std::optional<util::Result<GitRepository>> result;
  auto run = test::capture([&] { result = CloneRepo(session_, target.string(), c.branch, repo_, c.keyFile); });
  ASSERT_FALSE(run.exitStatus.has_value()) << run.out;
  ASSERT_TRUE(result.has_value());
  if (std::string(c.errorHolds).empty()) {
    ASSERT_TRUE(result->ok()) << result->error();
    EXPECT_EQ(test::readText(target / "README"), std::string(c.branch) + "\n");
    return;
  }
  ASSERT_FALSE(result->ok());
  EXPECT_NE(result->error().find(c.errorHolds), std::string::npos) << result->error();
  EXPECT_FALSE(fs::exists(target)) << "a failed clone leaves nothing behind";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WineGitOverSsh,
    ::testing::Values(WineCloneCase{"Feature", "id_ed25519", true, "feature", ""},
                      WineCloneCase{"Main", "id_ed25519", true, "main", ""},
                      WineCloneCase{"RefusedKey", "id_other", true, "feature", "the server refused the key "},
                      WineCloneCase{"UnknownHost", "id_ed25519", false, "feature", "the host key of 127.0.0.1 is not in "},
                      WineCloneCase{"AbsentBranch", "id_ed25519", true, "nowhere", "nowhere"}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
