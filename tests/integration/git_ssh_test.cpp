// Clone and pull over a real loopback sshd with the user's key: each key kind
// (the library for ed25519 and ECDSA, the git executable for RSA), the keys
// that cannot be used, the host-key checks and a missing branch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scm/git_clone.h"
#include "support/console_capture.h"
#include "support/env_override.h"
#include "support/file_text.h"
#include "support/skip_or_fail.h"
#include "support/ssh_server.h"
#include "support/temp_home.h"

using namespace vorla;
namespace fs = std::filesystem;
using test::readText;

namespace {

// Selects what known_hosts holds before the clone. Yes writes the server's own lines, No writes
// nothing, and Changed names the server's address with a key that is not the server's.
enum class HostKnown { Yes, No, Changed };

// One row of the clone table. A failing case gives errorStart, which the error must begin with,
// and errorHolds, which may stand anywhere in it. An empty errorHolds matches every error, so a
// row that needs a particular reason has to fill it in.
struct CloneCase {
  const char* name;
  std::string keyFile;
  HostKnown host = HostKnown::Yes;
  std::string branch = "feature";
  std::string errorStart;  // empty: the clone succeeds
  std::string errorHolds = "";
};
// GoogleTest finds this by argument-dependent lookup and names a failing parameter with it,
// instead of dumping the bytes of the struct.
void PrintTo(const CloneCase& c, std::ostream* os) { *os << c.name; }

// One server for the whole suite: sshd start-up and key generation are the slow part.
class GitOverSsh : public ::testing::TestWithParam<CloneCase> {
 protected:
  // GoogleTest runs this once for each suite name, so Keys/GitOverSsh, GitOverSsh and the two pull
  // suites each get a server and repository of their own. Commits made in one suite are therefore
  // not seen in another. With no server it returns before any keys are made, and SetUp stops each
  // test before keys_ is used.
  static void SetUpTestSuite() {
    server_ = new test::SshServer();
    if (!server_->available()) return;
    keys_ = new test::TempDir();
    const std::string k = keys_->path().string();
    // Makes one key for each kind of case: three usable ones, one locked by a passphrase, a text
    // file that is no key, and other_host, which serves both as a valid key the server does not
    // accept and as the wrong host key.
    test::runShell("cd " + test::quoted(k) +
                   " && ssh-keygen -q -t ed25519 -N '' -f id_ed25519 && ssh-keygen -q -t ecdsa -N '' -f id_ecdsa"
                   " && ssh-keygen -q -t rsa -b 2048 -N '' -f id_rsa && ssh-keygen -q -t ed25519 -N secret -f id_locked"
                   " && echo 'not a key' > garbage && ssh-keygen -q -t ed25519 -N '' -f other_host");
    // other_host is left out on purpose, so that the RefusedKey case offers a well-formed key and
    // fails at the server. id_locked is authorized, so its passphrase is the only obstacle in its
    // case.
    for (const char* key : {"id_ed25519", "id_ecdsa", "id_rsa", "id_locked"})
      server_->authorize(readText(keys_->path() / (std::string(key) + ".pub")));
    // The tests rely on each branch's README holding the branch name and a newline, which is how
    // they tell which branch was checked out.
    server_->createRepository("ws", "repo", {"main", "feature"});
  }
  static void TearDownTestSuite() {
    delete keys_;
    delete server_;
  }
  // Each test starts from its own home with a full set of keys, because CloneRepo is given only a
  // bare file name such as id_rsa. id_none is not among the copies, and the Missing case depends
  // on that.
  void SetUp() override {
    if (!server_->available()) VORLA_SKIP_OR_FAIL() << server_->whyUnavailable();
    const fs::path ssh = home_.path() / ".ssh";
    fs::create_directories(ssh);
    for (const char* key : {"id_ed25519", "id_ecdsa", "id_rsa", "id_locked", "garbage", "other_host"}) {
      fs::copy_file(keys_->path() / key, ssh / key);
      // OpenSSH ignores a private key that others may read. The garbage file was written by a
      // shell redirect and would otherwise keep whatever mode the umask gave it.
      fs::permissions(ssh / key, fs::perms(0600));
    }
    // These must agree with the address written to known_hosts and with the workspace passed to
    // createRepository.
    session_.UrlGit = "127.0.0.1";
    session_.WorkspaceGit = "ws";
  }
  // Takes the folder from HOME and not from home_, so a test that moves HOME gets the file in the
  // new place. The .ssh folder must already exist there, since opening the stream creates no
  // folders.
  void writeKnownHosts(HostKnown host) {
    const fs::path file = fs::path(std::getenv("HOME")) / ".ssh" / "known_hosts";
    if (host == HostKnown::Yes) std::ofstream(file) << server_->knownHostsLines();
    if (host == HostKnown::Changed) {
      // The same host with other keys of the same types.
      std::string other = readText(keys_->path() / "other_host.pub");
      // A public key line is type, key and comment. Cutting at the last blank drops the comment,
      // so that with the address in front the line has the host, type and key of a known_hosts
      // entry.
      other = other.substr(0, other.rfind(' '));
      std::ofstream(file) << "127.0.0.1 " << other << "\n";
    }
  }
  // Lies under the vorlasdk folder of the test's home. CloneRepo refuses to clear a folder outside
  // its working root, as the last test here shows.
  fs::path target() const { return home_.path() / "vorlasdk" / "comp" / "repo"; }

  // Static because the suite-wide set-up has no test object to store them in. home_, session_ and
  // repo_ below are made anew for each test.
  static test::SshServer* server_;
  static test::TempDir* keys_;
  test::TempHome home_;
  LoginRes session_;
  RepoListStruct repo_{"comp", "repo", "1"};
};
test::SshServer* GitOverSsh::server_ = nullptr;
test::TempDir* GitOverSsh::keys_ = nullptr;

// Runs one table row. The progress lines and the untouched known_hosts are checked before the
// branch on success, so they hold for failing clones too.
TEST_P(GitOverSsh, ClonesOnlyWithAUsableKeyAndAKnownHost) {
  const CloneCase& c = GetParam();
  writeKnownHosts(c.host);
  // Read before the clone so that the later comparison also catches a host key being added for an
  // unknown host.
  const std::string knownBefore = readText(home_.path() / ".ssh" / "known_hosts");
  std::optional<util::Result<GitRepository>> result;
  auto run = test::capture([&] { result = CloneRepo(session_, target().string(), c.branch, repo_, c.keyFile); });
  // If CloneRepo ended the program, result would still be empty and the checks below would
  // dereference nothing, so this has to stop the test.
  ASSERT_FALSE(run.exitStatus.has_value()) << run.out;
  // Cuts the output just before the checkout line and compares the rest exactly, so any extra text
  // in between, such as progress, fails the case. If the checkout line is missing, find gives npos
  // and the whole output is compared.
  EXPECT_EQ(run.out.substr(0, run.out.find("\n + Checking")), " + Creating: repo in comp\n + Cloning: repo");
  EXPECT_NE(run.out.find(" + Checking out: repo to " + c.branch + "\n"), std::string::npos);
  EXPECT_EQ(readText(home_.path() / ".ssh" / "known_hosts"), knownBefore) << "known_hosts must never change";
  if (c.errorStart.empty()) {
    ASSERT_TRUE(result->ok()) << result->error();
    EXPECT_EQ(result->value().workdir, target().string());
    EXPECT_EQ(readText(target() / "README"), c.branch + "\n");
    return;
  }
  ASSERT_FALSE(result->ok());
  // With a start position of 0, rfind can match only at the very beginning, so this is a
  // starts-with test that does not scan the rest of the text.
  EXPECT_EQ(result->error().rfind(c.errorStart, 0), 0u) << result->error();
  EXPECT_NE(result->error().find(c.errorHolds), std::string::npos) << result->error();
  EXPECT_EQ(result->error().find("PRIVATE KEY"), std::string::npos) << "no key material in errors";
}

// Begins the errors that arise once the server is involved. The rows whose key file cannot be read
// or used locally expect other beginnings.
const std::string kCloneError = "clone git repo error:";

// The host-key rows come in pairs because the two ways of cloning word the failure differently:
// for ed25519 the error names the address and says what is wrong, while for RSA it carries the
// message of the ssh program.
INSTANTIATE_TEST_SUITE_P(
    Keys, GitOverSsh,
    ::testing::Values(
        CloneCase{"Ed25519", "id_ed25519", HostKnown::Yes, "feature", "", ""}, CloneCase{"Ecdsa", "id_ecdsa", HostKnown::Yes, "feature", "", ""}, CloneCase{"Rsa", "id_rsa", HostKnown::Yes, "feature", "", ""},
        CloneCase{"OtherBranch", "id_ed25519", HostKnown::Yes, "main", "", ""},
        CloneCase{"Passphrase", "id_locked", HostKnown::Yes, "feature", "the key file ", "is protected by a passphrase"},
        CloneCase{"Garbage", "garbage", HostKnown::Yes, "feature", "the key file ", "garbage is not a valid private key"},
        CloneCase{"RefusedKey", "other_host", HostKnown::Yes, "feature", kCloneError, "the server refused the key "},
        CloneCase{"Missing", "id_none", HostKnown::Yes, "feature", "cannot read the key file ", "id_none"},
        CloneCase{"UnknownHost", "id_ed25519", HostKnown::No, "feature", kCloneError,
                  "the host key of 127.0.0.1 is not in "},
        CloneCase{"ChangedHost", "id_ed25519", HostKnown::Changed, "feature", kCloneError,
                  "the host key of 127.0.0.1 has changed"},
        CloneCase{"UnknownHostRsa", "id_rsa", HostKnown::No, "feature", kCloneError, "Host key verification failed"},
        CloneCase{"ChangedHostRsa", "id_rsa", HostKnown::Changed, "feature", kCloneError,
                  "Host key verification failed"},
        CloneCase{"AbsentBranch", "id_ed25519", HostKnown::Yes, "nowhere", kCloneError, "nowhere"},
        CloneCase{"AbsentBranchRsa", "id_rsa", HostKnown::Yes, "nowhere", kCloneError, "nowhere"}));

// On a terminal the objects and bytes received show on one line, erased before
// the clone returns, in both ways of cloning; without one (the cases above)
// nothing of it is printed.
TEST_F(GitOverSsh, TheCloneShowsTheObjectsReceivedOnATerminal) {
  // The host must be known, or both clones would stop before receiving objects.
  writeKnownHosts(HostKnown::Yes);
  // One key for each way of cloning. All clones here use the same target, so each one after the
  // first meets the folder left by the one before.
  for (const char* key : {"id_ed25519", "id_rsa"}) {
    SCOPED_TRACE(key);
    std::string out;
    {
      // Lives only in this block, so the terminal is gone before the plain clone further down.
      test::ConsoleCapture console("", true);
      std::optional<util::Result<GitRepository>> result;
      ASSERT_FALSE(test::exitStatusOf([&] { result = CloneRepo(session_, target().string(), "feature", repo_, key); }));
      ASSERT_TRUE(result->ok()) << result->error();
      out = console.out();
    }
    // Each frame starts with a carriage return and the escape sequence that clears the line. rfind
    // picks the last frame, so no later text can be another progress frame.
    const size_t line = out.rfind("\r\x1b[2KReceiving objects: ");
    ASSERT_NE(line, std::string::npos) << out;
    EXPECT_NE(out.find(" of ", line), std::string::npos) << out;
    // The last frame is erased before anything else is printed.
    const size_t next = out.find('\r', line + 1);
    ASSERT_NE(next, std::string::npos) << out;
    // The five characters are the carriage return, the escape, the bracket, the 2 and the K.
    // Finding them right at the next carriage return shows that the line was wiped and not merely
    // overwritten.
    EXPECT_EQ(out.substr(next, 5), "\r\x1b[2K") << out;
    // The same clone without a terminal must print neither the progress text nor a single carriage
    // return.
    auto plain = test::capture([&] { (void)CloneRepo(session_, target().string(), "feature", repo_, key); });
    EXPECT_EQ(plain.out.find("Receiving objects"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find('\r'), std::string::npos) << plain.out;
  }
}

// The user's variables that would send git's objects, index or settings
// elsewhere reach neither way of cloning.
TEST_F(GitOverSsh, AHostileGitEnvironmentChangesNoClone) {
  writeKnownHosts(HostKnown::Yes);
  const fs::path hostile = home_.path() / "hostile";
  // Only the objects folder is made beforehand. The index and git paths stay absent, so the checks
  // at the end can tell that nothing was written to any of the three.
  fs::create_directories(hostile / "objects");
  test::EnvOverride env;
  env.set("GIT_INDEX_FILE", (hostile / "index").string());
  env.set("GIT_OBJECT_DIRECTORY", (hostile / "objects").string());
  // Git reads this variable as settings given with -c. If it got through, the clone would be bare
  // and its origin would point to a path that does not exist.
  env.set("GIT_CONFIG_PARAMETERS", "'core.bare'='true' 'remote.origin.url'='/nowhere'");
  env.set("GIT_DIR", (hostile / "git").string());
  for (const char* key : {"id_ed25519", "id_rsa"}) {
    std::optional<util::Result<GitRepository>> result;
    test::capture([&] { result = CloneRepo(session_, target().string(), "feature", repo_, key); });
    ASSERT_TRUE(result->ok()) << key << ": " << result->error();
    EXPECT_EQ(readText(target() / "README"), "feature\n") << key;
    // The index has to be in the clone itself, which shows that GIT_INDEX_FILE did not redirect
    // it.
    EXPECT_TRUE(fs::exists(target() / ".git" / "index")) << key;
  }
  EXPECT_FALSE(fs::exists(hostile / "index"));
  EXPECT_FALSE(fs::exists(hostile / "git"));
  EXPECT_TRUE(fs::is_empty(hostile / "objects"));
}

// A separate suite name allows a parameter list of its own while the server, keys and home set-up
// are inherited.
class GitPullOverSsh : public GitOverSsh {};

// Clones, pulls with nothing new, then moves two branches on the server and pulls again. Only
// keyFile is used from the parameter.
TEST_P(GitPullOverSsh, FastForwardsTheCheckedOutBranchToItsUpstream) {
  const std::string key = GetParam().keyFile;
  writeKnownHosts(HostKnown::Yes);
  std::optional<util::Result<GitRepository>> cloned;
  test::capture([&] { cloned = CloneRepo(session_, target().string(), "feature", repo_, key); });
  ASSERT_TRUE(cloned->ok()) << cloned->error();
  EXPECT_EQ(PullBranch(cloned->value(), "feature", key), "") << "already up to date is success";

  // The key name makes the text differ between the cases, which share one repository. Without it
  // the second case would clone a README that already held the expected text, and its pull would
  // prove nothing.
  server_->commitTo("ws", "repo", "feature", "feature " + key + "\n");
  // Moves the other branch as well, so a pull that took the wrong one would leave "main moved" in
  // the README.
  server_->commitTo("ws", "repo", "main", "main moved\n");
  std::string error;
  test::capture([&] { error = PullBranch(cloned->value(), "feature", key); });
  EXPECT_EQ(error, "");
  EXPECT_EQ(readText(target() / "README"), "feature " + key + "\n") << "never the remote's default branch";
}

INSTANTIATE_TEST_SUITE_P(Keys, GitPullOverSsh,
                         ::testing::Values(CloneCase{"Ed25519", "id_ed25519", HostKnown::Yes, "feature", "", ""}, CloneCase{"Rsa", "id_rsa", HostKnown::Yes, "feature", "", ""}));

TEST_F(GitPullOverSsh, TheRsaPathWorksFromAHomeWithABlankAQuoteAndAPercent) {
  // A blank or a quote can break up a command line, and ssh expands percent signs in some option
  // values, so each of these could spoil the key or known_hosts path handed to the git executable.
  const fs::path odd = home_.path() / "it's 100% my home";
  fs::create_directories(odd);
  // With default options this copies the files directly in the folder and does not descend, which
  // is enough for a flat .ssh.
  fs::copy(home_.path() / ".ssh", odd / ".ssh");
  // Has to come before writeKnownHosts and CloneRepo, which must both work in the new home.
  home_.env().homeIn(odd);
  writeKnownHosts(HostKnown::Yes);
  std::optional<util::Result<GitRepository>> cloned;
  const fs::path target = odd / "vorlasdk" / "comp" / "repo";
  test::capture([&] { cloned = CloneRepo(session_, target.string(), "feature", repo_, "id_rsa"); });
  ASSERT_TRUE(cloned->ok()) << cloned->error();
  EXPECT_EQ(readText(target / "README"), "feature\n");
}

TEST_F(GitPullOverSsh, RefusesToRemoveAFolderOutsideTheWorkingRoot) {
  // The folder exists before the call, so CloneRepo would have to remove it to clone there. It
  // must end with status 1 and leave the folder in place.
  const fs::path outside = home_.path() / "precious";
  fs::create_directories(outside);
  auto run = test::capture([&] { (void)CloneRepo(session_, outside.string(), "feature", repo_, "id_ed25519"); });
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_NE(run.out.find("refusing to remove " + outside.string()), std::string::npos) << run.out;
}

}  // namespace
