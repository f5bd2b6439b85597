// Clones through the git library over SSH on Windows (the library's own
// clone: CloneRepo then asks the git executable which branch is checked out,
// and wine has no Windows git): run under wine by
// tests/windows/wine_runs.sh, which starts a loopback sshd (git@127.0.0.1:22,
// repository ws/repo.git with the branches main and feature) and names in
// VORLA_SSH_FIXTURE a folder holding the authorized ed25519 key (id_ed25519),
// a key the server does not know (id_other) and the server's known_hosts lines.
// Without that folder the binary fails: it has nothing to clone from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "scm/git_transport.h"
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
  }

  fs::path fixture_;
  test::TempHome home_;
};

TEST_P(WineGitOverSsh, ClonesOnlyWithTheServersKeyAndAKnownHost) {
  const WineCloneCase& c = GetParam();
  const fs::path knownHosts = home_.path() / ".ssh" / "known_hosts";
  if (c.hostKnown) fs::copy_file(fixture_ / "known_hosts", knownHosts);
  const fs::path target = home_.path() / "vorlasdk" / "comp" / "repo";
  fs::create_directories(target.parent_path());
  scm::CloneRequest request;
  request.url = "git@127.0.0.1:ws/repo.git";
  request.dir = target.string();
  request.branch = c.branch;
  request.keyPath = (home_.path() / ".ssh" / c.keyFile).string();
  const std::string error = scm::cloneWithLibrary(request);
  if (std::string(c.errorHolds).empty()) {
    ASSERT_EQ(error, "");
    EXPECT_EQ(test::readText(target / "README"), std::string(c.branch) + "\n");
    return;
  }
  EXPECT_NE(error.find(c.errorHolds), std::string::npos) << error;
  EXPECT_EQ(error.find("PRIVATE KEY"), std::string::npos) << "no key material in errors";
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
