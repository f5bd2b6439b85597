// The developer command in-process against the simulated platform, with the
// source-control and cluster-credential services as recording stand-ins.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/credential_store.h"
#include "platform/home_dir.h"
#include "support/console_capture.h"
#include "support/job_platform.h"
#include "support/keyring.h"
#include "support/signed_in_session.h"
#include "workstation/developer.h"

using namespace vorla;
using namespace vorla::workstation;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char* kDown = "\x1b[B";

json platformData() {
  return json::parse(R"({
    "users": [{"token": "tok"}],
    "microservices": {"*": [
      {"nome": "mssettings", "microserv": "mssettings", "cluster": "gke-dev", "projectID": "p", "group": "core"},
      {"nome": "msorders", "microserv": "msorders", "cluster": "gke-dev", "projectID": "p", "group": "shop"},
      {"nome": "msbad", "microserv": "msbad", "cluster": "gke-dev", "projectID": "p", "group": "core"},
      {"nome": "msesc", "microserv": "msesc", "cluster": "gke-dev", "projectID": "p", "group": "core"},
      {"nome": "mslf", "microserv": "mslf", "cluster": "gke-dev", "projectID": "p", "group": "core"},
      {"nome": "msc1", "microserv": "msc1", "cluster": "gke-dev", "projectID": "p", "group": "core"}]},
    "msDetail": {
      "mssettings": {"nome": "mssettings", "pod": [
        {"docker": "dkapi", "gitRepo": "settings-api", "workdir": "/app", "podBuild": {"Sha": "sha256:1"},
         "service": [{"tipo": "http", "port": "8080"}]},
        {"docker": "dkweb", "gitRepo": "settings-web", "workdir": "/web", "podBuild": {"Sha": "sha256:2"}}]},
      "msorders": {"nome": "msorders", "pod": [{"docker": "dkorders", "gitRepo": "orders", "workdir": "/o"}]},
      "msbad": {"nome": "msbad", "pod": [{"docker": "..", "gitRepo": "evil"}]},
      "msesc": {"nome": "msesc", "pod": [{"docker": "x\u001b]0;title\u0007", "gitRepo": "evil"}]},
      "mslf": {"nome": "mslf", "pod": [{"docker": "line\nfeed", "gitRepo": "evil"}]},
      "msc1": {"nome": "msc1", "pod": [{"docker": "csi\u009b31m", "gitRepo": "evil"}]}},
    "environments": {"*": [{"codiceEnv": "INT", "envVariables": "{\"LOG_LEVEL\":\"debug\"}"}]},
    "sprintBranches": {"*": {"currentSprintBranchMs": {"branch": "SHOP-S10"}, "team": "SHOPTEAM"}},
    "dockers": {"*": [{"nome": "dkapi", "gitRepo": "settings-api"}]},
    "tags": {"*": [{"name": "v1.4.2", "build": "21032302", "team": "KEEPUP"}]}
  })");
}

class DeveloperTest : public ::testing::Test {
 protected:
  explicit DeveloperTest(std::vector<std::string> faults = {}) : platform(platformData(), std::move(faults)) {
    services.checkKeyFile = [this](const LoginRes&, choosers::Answers*) {
      calls.push_back("key");
      return keyFileError.empty() ? util::Result<std::string>::success("/keys/id_rsa")
                                  : util::Result<std::string>::failure(keyFileError);
    };
    services.checkIssue = [this](const std::string& issue, const std::string& user, const LoginRes&) {
      calls.push_back("issue " + issue);
      if (issue == "BAD-1") return util::Result<std::string>::failure("Issue BAD-1 not found");
      return util::Result<std::string>::success("KEEPUP-" + issue + "-" + user);
    };
    services.checkIssueBranch = [this](const std::string& action, const std::string& branch,
                                       const std::string& from, const std::string& repo, const Istanza& ms,
                                       const LoginRes&) {
      calls.push_back("branch " + action + " " + branch + " " + from + " " + repo + " " + ms.Nome);
      return std::string();
    };
    services.cloneRepo = [this](const LoginRes&, const std::string& dir, const std::string& branch,
                                const RepoListStruct& repo, const std::string& key) {
      calls.push_back("clone " + rel(dir) + " " + branch + " " + repo.Nome + " " + repo.Repo + " " + repo.SwGit +
                      " " + key);
      if (!cloneError.empty()) return util::Result<std::string>::failure(cloneError);
      std::ofstream(fs::path(dir) / "README") << "cloned";
      return util::Result<std::string>::success(dir);
    };
    services.pullBranch = [this](const std::string& dir, const std::string& branch, const std::string&) {
      calls.push_back("pull " + rel(dir) + " " + branch);
      return std::string();
    };
    services.gitStash = [this](const std::string& dir) { calls.push_back("stash " + rel(dir)); };
    services.gitFetch = [this](const std::string& dir, const std::string&) { calls.push_back("fetch " + rel(dir)); };
    services.checkWorkingCopy = [](const std::string&, const std::string&) { return scm::CopyCheck{scm::CopyCheck::State::Usable, ""}; };
    services.clearComponentDir = [](const std::string& dir) {
      fs::remove_all(dir);
      return std::string();
    };
    services.gitStashApply = [this](const std::string& dir) { calls.push_back("apply " + rel(dir)); };
    services.gitMerge = [this](const std::string& dir, const std::string& b) {
      calls.push_back("merge " + rel(dir) + " " + b);
    };
    services.keycloakIdToken = [](const std::string&, const std::string&) {
      return util::Result<std::string>::success("id-token");
    };
    services.gcpAccessToken = [](const std::string&) { return util::Result<std::string>::success("access"); };
    services.writeKubeconfig = [this](const std::string&, const std::string& ns, const std::string&) {
      calls.push_back("kubeconfig " + ns);
      return std::string();
    };
  }

  static LoginRes session() {
    LoginRes s = test::signedInSession({.token = "tok",
                                        .team = "KEEPUP",
                                        .group = "core",
                                        .stage = "stg01",
                                        .login = "mario.rossi@vorla.test",
                                        .email = "mario.rossi@vorla.test",
                                        .tenants = {{"CORE", "1", "Core"}}});
    s.CurrentSprintBranchMs.CurrentBranch = "KEEPUP-S10";
    s.CoreGkeUrl = "eu.gcr.io";
    s.CoreGkeProject = "core";
    return s;
  }
  static fs::path root() { return fs::path(platform::UserHomeDir()) / "vorlasdk"; }
  static std::string rel(const std::string& dir) { return fs::path(dir).lexically_relative(root()).string(); }
  std::vector<std::string> callsStarting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  test::Captured run(std::vector<std::string> args, const std::string& keys = "") {
    auto r = test::capture([&] { runDeveloper(session(), "", args, services); }, keys);
    r.out = test::stripAnsi(r.out);
    return r;
  }

  test::JobPlatform platform;
  test::MemoryStore store;  // the cluster login looks up remembered credentials
  vorla::platform::CredentialStoreOverride useStore{store};
  WorkstationServices services;
  std::vector<std::string> calls;
  std::string keyFileError, cloneError;
};

TEST_F(DeveloperTest, InitInTheArgumentFormPreparesTheChosenComponent) {
  const auto r = run({"-", "init", "mssettings", "dkapi", "abc-1"});
  EXPECT_FALSE(r.exitStatus) << r.out;
  EXPECT_EQ(callsStarting("branch"),
            std::vector<std::string>{"branch init KEEPUP-ABC-1-mariorossivorlatest KEEPUP-S10 settings-api mssettings"});
  EXPECT_EQ(callsStarting("clone"), std::vector<std::string>{"clone mssettings/dkapi/src "
                                                             "KEEPUP-ABC-1-mariorossivorlatest dkapi settings-api 1 "
                                                             "/keys/id_rsa"});
  EXPECT_EQ(callsStarting("kubeconfig"), std::vector<std::string>{"kubeconfig keepup"});
  const auto rbac = platform.rest("/api/v4/devops/setRBAC");
  ASSERT_EQ(rbac.size(), 1u);
  EXPECT_EQ(json::parse(rbac[0]["body"].get<std::string>()), (json{{"idToken", "id-token"}, {"team", "keepup"}}));
  const auto detail = platform.rest("/api/v4/devops/getMsDetail");
  ASSERT_EQ(detail.size(), 1u);
  EXPECT_EQ(detail[0]["body"], R"({"microservice":"mssettings","istanza":"stg01-int-KEEPUP-mssettings","token":"tok",)"
                               R"("profilo":"dev","team":"KEEPUP","tenant":"CORE"})");
  EXPECT_EQ(test::JobPlatform::header(detail[0], "user"), "mario.rossi@vorla.test");

  const fs::path api = root() / "mssettings" / "dkapi";
  std::ifstream manifest(api / "okteto.yml");
  const std::string text((std::istreambuf_iterator<char>(manifest)), {});
  EXPECT_NE(text.find("      - LOG_LEVEL=debug\n"), std::string::npos);
  EXPECT_NE(text.find("    image: eu.gcr.io/core/dkapi@sha256:1\n"), std::string::npos);
  EXPECT_EQ(fs::status(api / "okteto.yml").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(fs::exists(api / "src" / ".vscode" / "settings.json"));
  EXPECT_TRUE(fs::is_directory(root() / "mssettings" / "dkweb" / "src"));
  EXPECT_FALSE(fs::exists(root() / "mssettings" / "dkweb" / "okteto.yml"));
  EXPECT_NE(r.out.find(" + Generating KubeSync files\n + Creating RBAC\n + KubeSync files generated\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("*   Open folder " + api.string() + " in your IDE"), std::string::npos);
}

TEST_F(DeveloperTest, InteractiveInitWithTwoComponentsAsksAgainAfterABadIssue) {
  const std::string keys = std::string(kDown) + "\r" + "\r" +  // Init job, first microservice
                           "\r" +                              // stop first: asked again
                           kDown + "\r" + kDown + "\r" + "\r" + // dkapi, dkweb, stop
                           "bad-1\r" + "abc-1\r" + "y\r";
  const auto r = run({}, keys);
  EXPECT_FALSE(r.exitStatus) << r.out;
  EXPECT_NE(r.out.find("\n *** You must choose at least 1 component ***\n\n"), std::string::npos);
  // " *** ", the text and " ***" joined by single blanks: two blanks on each side of the text.
  EXPECT_NE(r.out.find("\n ***  Issue BAD-1 not found  ***\n\n"), std::string::npos) << r.out;
  EXPECT_EQ(callsStarting("clone").size(), 2u);
  EXPECT_EQ(platform.rest("/api/v4/devops/setRBAC").size(), 2u);
  EXPECT_EQ(callsStarting("kubeconfig").size(), 2u);
  EXPECT_NE(r.out.find("\n" + std::string(47, '=') + "\n\n"), std::string::npos);
  EXPECT_NE(r.out.find("Open folder " + (root() / "mssettings" / "dkweb").string()), std::string::npos);
}

TEST_F(DeveloperTest, ContinueClonesAMissingFolderThenRefreshesIt) {
  auto first = run({"-", "continue", "mssettings", "dkapi", "abc-1"});
  EXPECT_NE(first.out.find("Repo directory is missing\n"), std::string::npos);
  EXPECT_EQ(callsStarting("pull"), std::vector<std::string>{"pull mssettings/dkapi/src KEEPUP-ABC-1-mariorossivorlatest"});
  calls.clear();
  auto second = run({"-", "continue", "mssettings", "dkapi", "abc-1"});
  EXPECT_NE(second.out.find("Repo directory exists\n"), std::string::npos);
  EXPECT_EQ(calls, (std::vector<std::string>{"key", "issue ABC-1",
                                             "branch continue KEEPUP-ABC-1-mariorossivorlatest KEEPUP-S10 "
                                             "settings-api mssettings",
                                             "stash mssettings/dkapi/src", "fetch mssettings/dkapi/src",
                                             "merge mssettings/dkapi/src KEEPUP-S10", "apply mssettings/dkapi/src"}));
  EXPECT_TRUE(fs::exists(root() / "mssettings" / "dkweb" / "okteto.yml")) << "not chosen: only the manifest";
  EXPECT_TRUE(platform.rest("/api/v4/devops/setRBAC").empty());
}

TEST_F(DeveloperTest, UnknownComponentChoosesNothingAndTheBoxNamesTheRoot) {
  const auto r = run({"-", "continue", "mssettings", "dknone", "abc-1"});
  EXPECT_FALSE(r.exitStatus);
  EXPECT_TRUE(callsStarting("branch").empty());
  EXPECT_TRUE(callsStarting("clone").empty());
  EXPECT_TRUE(fs::exists(root() / "mssettings" / "dkapi" / "okteto.yml"));
  EXPECT_NE(r.out.find("Open folder " + (root() / "mssettings").string() + " in your IDE"), std::string::npos);
}

TEST_F(DeveloperTest, HotfixWorksUnderItsOwnRootFromTheChosenTag) {
  const auto r = run({"-", "hotfix", "mssettings", "ignored", "ignored"}, "\r\r");
  EXPECT_FALSE(r.exitStatus) << r.out;
  EXPECT_TRUE(callsStarting("issue").empty());
  EXPECT_EQ(callsStarting("branch"),
            std::vector<std::string>{"branch hotfix KEEPUP-21032302-bld-HOTFIX v1.4.2 settings-api mssettings"});
  EXPECT_TRUE(fs::exists(root() / "hotfix-mssettings" / "dkapi" / "src" / "README"));
}

TEST_F(DeveloperTest, AnotherGroupsMicroserviceUsesThatGroupsBranchAndTeam) {
  const auto r = run({"-", "init", "msorders", "dkorders", "abc-1"});
  EXPECT_FALSE(r.exitStatus) << r.out;
  const auto detail = platform.rest("/api/v4/devops/getMsDetail");
  ASSERT_EQ(detail.size(), 1u);
  EXPECT_EQ(json::parse(detail[0]["body"].get<std::string>())["istanza"], "stg01-int-SHOPTEAM-msorders");
  EXPECT_NE(callsStarting("branch")[0].find(" SHOP-S10 orders"), std::string::npos);
  EXPECT_EQ(callsStarting("kubeconfig"), std::vector<std::string>{"kubeconfig shopteam"});
  EXPECT_EQ(json::parse(platform.rest("/api/v4/devops/setRBAC")[0]["body"].get<std::string>())["team"], "shopteam");
}

TEST_F(DeveloperTest, ANameThatIsNoPlainFolderIsRefusedBeforeAnythingIsTouched) {
  const struct {
    const char* microservice;
    std::string component, shown;
  } cases[] = {
      {"msbad", "..", ".."},
      {"msesc", "x\x1b]0;title\x07", "x?]0;title?"},
      {"mslf", "line\nfeed", "line?feed"},
      {"msc1", "csi\xc2\x9b" "31m", "csi?31m"},
  };
  fs::create_directories(root());
  std::ofstream(root() / "keep.txt") << "precious";
  for (const auto& c : cases) {
    const auto r = run({"-", "init", c.microservice, c.component, "abc-1"});
    EXPECT_EQ(r.exitStatus, 1) << c.shown;
    const std::string refusal = "The component name \"" + c.shown + "\" cannot be used as a folder name\n";
    ASSERT_GE(r.out.size(), refusal.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - refusal.size()), refusal) << r.out;
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(root())) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"keep.txt"}) << "no folder was made";
  EXPECT_TRUE(callsStarting("clone").empty());
}

// A question no one can answer any more ends the run with status 1.
TEST_F(DeveloperTest, EndedInputStopsTheQuestions) {
  EXPECT_EQ(run({}, std::string(kDown) + "\r\r").exitStatus, 1);  // ends in the component list
  EXPECT_EQ(run({}, std::string(kDown) + "\r\r" + kDown + "\r\r").exitStatus, 1);  // ends at the issue
  EXPECT_TRUE(callsStarting("clone").empty());
  EXPECT_FALSE(fs::exists(root()));
}

// The questions answered by name ask nothing and do what the typed answers
// did; the interactive run on a terminal prints the command line that says so.
TEST_F(DeveloperTest, AnswersByNameDoWhatTheTypedAnswersDid) {
  const std::string keys = std::string(kDown) + "\r" + "\r" +  // Init job, first microservice
                           kDown + "\r" + "\r" + "abc-1\r" + "y\r";  // dkapi, stop, issue, yes
  choosers::Answers typed("developer");
  std::string out;
  {
    test::ConsoleCapture console(keys, true);
    EXPECT_FALSE(test::exitStatusOf([&] { runDeveloper(session(), "", {}, services, &typed); }));
    out = test::stripAnsi(console.out());
  }
  EXPECT_NE(out.find("Run it again without questions: vorlasdk developer --action 'Init job' --ms "
                     "mssettings --container dkapi --issue abc-1 --yes\n"),
            std::string::npos)
      << out;
  const std::vector<std::string> typedCalls = calls;
  ASSERT_EQ(callsStarting("clone").size(), 1u);

  calls.clear();
  choosers::Answers given("developer");
  for (const auto& answer : typed.taken()) given.give(answer.name, answer.value);
  const auto r = test::capture([&] { runDeveloper(session(), "", {}, services, &given); });
  EXPECT_FALSE(r.exitStatus) << r.out;
  EXPECT_EQ(calls, typedCalls);
  for (const char* question : {"Choose", "Issue: ", "[y/N]", "Run it again"})
    EXPECT_EQ(r.out.find(question), std::string::npos) << question << "\n" << r.out;
}

TEST_F(DeveloperTest, AGivenAnswerThatFitsNothingEndsBeforeAnyChange) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> given;
    std::string shown;
  } cases[] = {
      {"UnknownAction", {{"action", "init"}}, "No action named 'init'. Available: Continue job, Init job, Hotfix\n"},
      {"UnknownComponent",
       {{"action", "Init job"}, {"ms", "mssettings"}, {"container", "dkapi"}, {"container", "api"}},
       "No container named 'api'. Available: dkweb\n"},
      {"IssueThatFailsItsCheck",
       {{"action", "Continue job"}, {"ms", "mssettings"}, {"container", "dkweb"}, {"issue", "bad-1"}},
       "\n ***  Issue BAD-1 not found  ***\n\n"},
  };
  for (const auto& c : cases) {
    calls.clear();
    choosers::Answers given("developer");
    for (const auto& [name, value] : c.given) given.give(name, value);
    const auto r = test::capture([&] { runDeveloper(session(), "", {}, services, &given); });
    EXPECT_EQ(r.exitStatus, 1) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_TRUE(callsStarting("clone").empty()) << c.name;
    EXPECT_FALSE(fs::exists(root())) << c.name;
  }
}

TEST_F(DeveloperTest, FailureRows) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::vector<std::string> args;
    std::string keys, lastLine;
    int status;
  } cases[] = {
      {"usage", [] {}, {"-", "init"}, "",
       "Usage: vorlasdk developer - <continue|init|hotfix> <microservice> <component> <issue>", 1},
      {"unknown action", [] {}, {"-", "start", "mssettings", "dkapi", "A-1"}, "",
       "Usage: vorlasdk developer - <continue|init|hotfix> <microservice> <component> <issue>", 1},
      {"key file", [this] { keyFileError = "no key chosen"; }, {"-", "init", "mssettings", "dkapi", "A-1"}, "",
       "no key chosen", 0},
      {"not confirmed", [] {}, {}, std::string(kDown) + "\r\r" + kDown + "\r\rabc-1\rn\r", "Bye", 0},
      {"clone (init)", [this] { cloneError = "authentication failed"; }, {"-", "init", "mssettings", "dkapi", "A-1"},
       "", "authentication failed", 1},
      {"clone (continue)", [this] { cloneError = "authentication failed"; },
       {"-", "continue", "mssettings", "dkapi", "A-1"}, "", "Cloning Error: authentication failed", 1},
  };
  for (auto& c : cases) {
    keyFileError.clear();
    cloneError.clear();
    fs::remove_all(root());
    c.arrange();
    const auto r = run(c.args, c.keys);
    EXPECT_EQ(r.exitStatus, c.status) << c.name << "\n" << r.out;
    std::string out = r.out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    EXPECT_EQ(out.substr(out.rfind('\n') + 1), c.lastLine) << c.name;
  }
}

class DeveloperFaultTest : public DeveloperTest, public ::testing::WithParamInterface<std::vector<std::string>> {
 protected:
  DeveloperFaultTest() : DeveloperTest(GetParam()) {}
};

TEST_P(DeveloperFaultTest, APlatformFailureEndsTheCommand) {
  const auto r = run({"-", "init", "mssettings", "dkapi", "abc-1"});
  const std::string fault = GetParam()[1];
  if (fault.find("setRBAC") != std::string::npos) {
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.out.find(" + Creating RBAC\nError 500\n"), std::string::npos);
  } else if (fault.find("MicroserviceList") != std::string::npos) {
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("error streaming RPC: "), std::string::npos);
  } else {
    EXPECT_EQ(r.exitStatus, 0) << "the details row ends with status 0";
    EXPECT_NE(r.out.find("The microservice details could not be read: "), std::string::npos);
    EXPECT_FALSE(fs::exists(root()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DeveloperFaultTest,
    ::testing::Values(std::vector<std::string>{"--fail-rest", "/api/v4/devops/getMsDetail=500"},
                      std::vector<std::string>{"--fail-rest", "/api/v4/devops/getMsDetail=garbage"},
                      std::vector<std::string>{"--fail-rest", "/api/v4/devops/setRBAC=500"},
                      std::vector<std::string>{"--fail-grpc", "MicroserviceList=14:down"}));

}  // namespace
