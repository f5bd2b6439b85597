// The developer command with the real source-control and cluster-credential
// functions: the simulator's tracker, git host, identity provider and token
// service, and working copies cloned over SSH from the loopback sshd.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/credential_store.h"
#include "support/console_capture.h"
#include "support/file_text.h"
#include "support/job_platform.h"
#include "support/keyring.h"
#include "support/scm_hosts.h"
#include "support/skip_or_fail.h"
#include "support/ssh_server.h"
#include "util/base64.h"
#include "workstation/developer.h"

using namespace vorla;
namespace fs = std::filesystem;
using nlohmann::json;
using test::readText;

namespace {

// The name init has to arrive at for the issue, which run() passes in lower case as abc-12. SetUp
// creates the branch in advance, so that init meets an existing one.
const char* const kIssueBranch = "ABC-12-annabianchivorlait-Fix-login-page--v2-";
// Must equal the clientSecret inside the JSON text below, which cannot refer to this constant.
const char* const kClientSecret = "S3cr3tClientSecretValue000000042";

// Adds an environment and an identity section to the shared developer data. envVariables is JSON
// inside a JSON string, hence its escaped quotes. The user and password must match the remembered
// credentials that SetUp writes.
json platformData() {
  json data = test::developerPlatformData();
  data["environments"] = json::parse(R"({"*": [{"codiceEnv": "INT", "envVariables": "{\"LOG_LEVEL\":\"debug\"}"}]})");
  data["identity"] = json::parse(R"({"clientSecret": "S3cr3tClientSecretValue000000042",
                 "users": {"anna.bianchi@vorla.it": "p@ss w0rd"},
                 "idToken": "eyJ.id-token.sig", "accessToken": "ya29.access-token"})");
  return data;
}

// Joins two servers: the sshd holds the repositories that are cloned, while the simulator answers
// the tracker, git host and token requests. Both are members, so they exist before SetUp fills in
// keys, branches and settings.
class DeveloperWithGit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.available()) VORLA_SKIP_OR_FAIL() << server_.whyUnavailable();
    const fs::path home = std::getenv("HOME"), ssh = home / ".ssh";
    fs::create_directories(ssh);
    // The empty passphrase keeps ssh from asking for one while the command runs.
    test::runShell("ssh-keygen -q -t ed25519 -N '' -f " + test::quoted((ssh / "id_ed25519").string()));
    server_.authorize(readText(ssh / "id_ed25519.pub"));
    // The temporary stream closes at the end of the statement, so the file is complete before ssh
    // reads it. With the host keys listed, the first connection raises no question about an
    // unknown host.
    std::ofstream(ssh / "known_hosts") << server_.knownHostsLines();
    server_.createRepository("vorla", "settings-api", {"SPRINT-10"});
    server_.createBranch("vorla", "settings-api", "SPRINT-10", kIssueBranch);

    const fs::path programHome = home / ".vorlasdk";
    fs::create_directories(programHome);
    // Maps CORE to the bare file name of the key created above, not to its full path.
    std::ofstream(programHome / "sshKey.json") << R"({"CORE":"id_ed25519"})";
    // Remembered credentials from the legacy secret file; no credential store.
    std::ofstream(programHome / "secret") << util::base64Encode("anna.bianchi@vorla.it") << "."
                                          << util::base64Encode("p@ss w0rd");
    env_.set("VORLA_IDP_URL", platform_.sim().httpsUrl());
    env_.set("VORLA_STS_URL", platform_.sim().httpsUrl());
    env_.set("VORLA_IDP_CLIENT_SECRET", kClientSecret);
    env_.set("VORLA_DEV_CLUSTER_URL", "https://127.0.0.1:6443");  // written into the kubeconfig only
    env_.set("VORLA_DEV_CLUSTER_CA", "Q0EtUEVN");
  }

  LoginRes session() const { return test::developerGitSession(platform_.sim()); }
  // Runs the command on the same microservice, docker and issue each time, so an init and a later
  // continue within one test meet in the same working copy. Colours are stripped so that the tests
  // can search for plain text.
  test::Captured run(const std::string& action) {
    auto r = test::capture([&] {
      workstation::runDeveloper(session(), "", {"-", action, "mssettings", "dkapi", "abc-12"},
                                workstation::productionServices());
    });
    r.out = test::stripAnsi(r.out);
    return r;
  }
  fs::path src() const { return fs::path(std::getenv("HOME")) / "vorlasdk" / "mssettings" / "dkapi" / "src"; }

  test::SshServer server_;
  test::JobPlatform platform_{platformData()};
  test::EnvOverride env_;
  test::UnreachableStore store_;
  // Holds on to store_, so it must be declared after it: members are destroyed in reverse order,
  // and the override ends before the store does.
  platform::CredentialStoreOverride useStore_{store_};
};

TEST_F(DeveloperWithGit, InitClonesOverSshAndWritesTheKubeconfigFromTheTokenServices) {
  const auto r = run("init");
  ASSERT_FALSE(r.exitStatus) << r.out;
  EXPECT_NE(r.out.find(" + Checking out: settings-api to " + std::string(kIssueBranch) + "\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(readText(src() / "README"), "SPRINT-10\n");
  EXPECT_TRUE(fs::exists(src().parent_path() / "okteto.yml"));

  // The issue branch was made again on the git host from the sprint branch.
  std::vector<std::string> targets;
  // Reduces each request to "METHOD target", so one list comparison covers which calls were made
  // and in which order.
  for (const auto& h : test::hostRequests(platform_.sim()))
    targets.push_back(h["method"].get<std::string>() + " " + h["target"].get<std::string>());
  const std::string branch = "/git/repositories/vorla/settings-api/refs/branches";
  // The issue is read first. Then the existing branch is deleted and looked up again, and the POST
  // creates it after the repository has been read.
  EXPECT_EQ(targets, (std::vector<std::string>{"GET /rest/api/latest/issue/ABC-12",
                                               "DELETE " + branch + "/" + kIssueBranch,
                                               "GET " + branch + "/" + kIssueBranch,
                                               "GET /git/repositories/vorla/settings-api", "POST " + branch}));

  // Cluster access is requested once, with the ID token from the identity provider and the team in
  // lower case.
  const auto rbac = platform_.rest("/api/v4/devops/setRBAC");
  ASSERT_EQ(rbac.size(), 1u);
  EXPECT_EQ(json::parse(rbac[0]["body"].get<std::string>()),
            (json{{"idToken", "eyJ.id-token.sig"}, {"team", "keepup"}}));
  const std::string kubeconfig = readText(fs::path(std::getenv("HOME")) / ".vorlasdk" / "kubeconfig.yaml");
  EXPECT_NE(kubeconfig.find("ya29.access-token"), std::string::npos) << kubeconfig;
  // The namespace is "dev-" plus that same lower-case team, keepup.
  EXPECT_NE(kubeconfig.find("namespace: dev-keepup"), std::string::npos) << kubeconfig;
  // No permission bit for group or others may be set, because the file holds an access token.
  EXPECT_EQ(fs::status(fs::path(std::getenv("HOME")) / ".vorlasdk" / "kubeconfig.yaml").permissions() &
                (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
}

TEST_F(DeveloperWithGit, ContinueMergesTheSprintIntoTheWorkingCopyAndKeepsLocalWork) {
  // Provides the clone that continue works on, and makes the single setRBAC request counted at the
  // end.
  ASSERT_FALSE(run("init").exitStatus);
  // Moves the sprint branch on after the clone, so the new README text can reach the working copy
  // only through the merge.
  server_.commitTo("vorla", "settings-api", "SPRINT-10", "sprint ten, second commit\n");
  std::ofstream(src() / "notes.txt") << "work in progress\n";
  // git fetch uses the user's own SSH settings, as on a developer's machine.
  const fs::path ssh = fs::path(std::getenv("HOME")) / ".ssh";
  // OpenSSH takes its default key and known_hosts from the account's home directory, not from
  // HOME, so both are named here. IdentitiesOnly keeps an agent's keys out, and BatchMode makes
  // ssh fail instead of waiting for input.
  env_.set("GIT_SSH_COMMAND", "ssh -i " + test::quoted((ssh / "id_ed25519").string()) +
                                  " -o IdentitiesOnly=yes -o BatchMode=yes -o UserKnownHostsFile=" +
                                  test::quoted((ssh / "known_hosts").string()));

  const auto r = run("continue");
  ASSERT_FALSE(r.exitStatus) << r.out;
  EXPECT_NE(r.out.find("Repo directory exists\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("exit status"), std::string::npos) << r.out;
  EXPECT_EQ(readText(src() / "README"), "sprint ten, second commit\n") << r.out;
  EXPECT_EQ(readText(src() / "notes.txt"), "work in progress\n") << "the stash is applied again";
  // The one request is the one from init; a second would mean that continue had asked as well.
  EXPECT_EQ(platform_.rest("/api/v4/devops/setRBAC").size(), 1u) << "continue asks for no cluster access";
}

}  // namespace
