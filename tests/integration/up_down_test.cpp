// up and down in a component folder, starting the fake tool: the warm-up and
// its watcher, the real start, the stop, and what every start hands the tool.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/credential_store.h"
#include "support/console_capture.h"
#include "support/keyring.h"
#include "support/signed_in_session.h"
#include "support/temp_home.h"
#include "workstation/tool_download.h"
#include "workstation/up_down.h"

using namespace vorla;
using namespace vorla::workstation;
namespace fs = std::filesystem;

namespace {

// Runs runUp and runDown in the test process, with a fake tool copied to where the program expects
// the real one. SetUp builds a component folder in a temporary home, makes it the current
// directory and replaces the login services with lambdas that note their input. Each started tool
// adds a line to record.jsonl; the tests read arguments, inherited state and pid from there, and
// TearDown uses the pids to end what still runs. The current directory and environment belong to
// the whole process, so these tests cannot share one process in parallel.
class UpDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    componentDir = home.path() / "vorlasdk" / "mssettings" / "dksettingsapi";
    fs::create_directories(componentDir / "src");
    std::ofstream(componentDir / "okteto.yml") << "dev:\n";
    fs::create_directories(fs::path(toolPath()).parent_path());
    fs::copy_file(VORLA_FAKE_TOOL, toolPath());
    saved = fs::current_path();
    fs::current_path(componentDir);
    home.env().set("FAKE_TOOL_RECORD", (home.path() / "record.jsonl").string());
    // The fake tool gets the same folder in which runUp looks for config.xml, or the watcher would
    // not find the file.
    home.env().set("FAKE_TOOL_STATE_DIR", stateDir().string());
    services.keycloakIdToken = [this](const std::string& user, const std::string& pass) {
      asked.push_back(user + "/" + pass);
      return util::Result<std::string>::success("id-token");
    };
    // Appending to the given token makes the kubeconfig record show that the first step's result
    // reached the second: id-token becomes id-token-access.
    services.gcpAccessToken = [](const std::string& id) { return util::Result<std::string>::success(id + "-access"); };
    services.writeKubeconfig = [this](const std::string& token, const std::string& ns, const std::string& path) {
      kubeconfigs.push_back(token + " " + ns + " " + path);
      return std::string();
    };
  }
  void TearDown() override {
    // Leaves the folder first, since home, which holds it, is destroyed after TearDown; then ends
    // the tools that outlived the command.
    fs::current_path(saved);
    for (const auto& r : records()) reap(r["pid"].get<pid_t>());
  }

  // The tools are children of the test process, so waitpid can collect them. For a pid already
  // collected it returns an error at once instead of blocking.
  static void reap(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  fs::path stateDir() const { return home.path() / ".okteto" / "dev-keepup" / "mariorossivorlatest-okteto"; }
  // A record file that does not exist yet gives an empty list.
  std::vector<nlohmann::json> records() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(home.path() / "record.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  // Waits until the started tools have written their records.
  std::vector<nlohmann::json> recordsOf(size_t count) const {
    // Gives up after 200 waits of 20 ms, about 4 seconds, and returns what is there, so callers
    // check the count.
    for (int i = 0; i < 200 && records().size() < count; ++i) usleep(20000);
    return records();
  }
  LoginRes session() const {
    return test::signedInSession(
        {.token = "", .team = "KEEPUP", .stage = "", .login = "mario.rossi@vorla.test", .tenants = {}});
  }
  // The warm-up has written its record and ended, not yet reaped.
  bool endedUnreaped() const {
    const auto started = records();
    if (started.empty()) return false;
    std::ifstream stat("/proc/" + std::to_string(started[0]["pid"].get<pid_t>()) + "/stat");
    std::string text;
    // The state letter follows the command name in brackets, as in 123 (tool) Z 1; Z marks a
    // process that has ended but was not collected.
    return std::getline(stat, text) && text.find(") Z ") != std::string::npos;
  }
  // With WNOHANG, waitpid gives 0 for a live child, the pid for one that has ended, which it also
  // collects, and -1 for one already collected; the last two count as not running.
  static bool running(pid_t pid) {
    return ::waitpid(pid, nullptr, WNOHANG) == 0;
  }

  test::TempHome home;
  test::MemoryStore store;  // the cluster login looks up remembered credentials
  // Declared after store, which it refers to, so it is destroyed first.
  platform::CredentialStoreOverride useStore{store};
  fs::path componentDir, saved;
  WorkstationServices services;
  std::vector<std::string> asked, kubeconfigs;
  int sleeps = 0;
  // Waits 50 ms whatever time is asked for, so twenty attempts take about a second.
  Sleeper fastSleep = [this](std::chrono::seconds) {
    ++sleeps;
    usleep(50000);
  };
};

TEST_F(UpDownTest, FirstUpWarmsUpUntilTheConfigAppearsThenLeavesTheToolRunning) {
  // At 50 ms a wait the config takes several attempts to appear, so the watcher has to poll.
  home.env().set("FAKE_TOOL_CONFIG_DELAY_MS", "200");
  // The program's own settings, secrets among them, as ~/.vorlasdk/.env would set them.
  home.env().set("VORLA_IDP_CLIENT_SECRET", "client-secret-0123456789");
  home.env().set("VORLA_TOKEN", "session-token-0123456789");
  home.env().set("vorla_api_host", "https://127.0.0.1");
  // The program blocks and ignores the stop signals in its own threads; the tool must not inherit that.
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  // This descriptor survives exec unless the start closes it; extraFds must still come out empty.
  const int leaked = ::open("/dev/null", O_RDONLY);  // no close-on-exec
  const auto run = test::capture([&] { runUp(session(), "", services, fastSleep); });
  ::close(leaked);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);

  EXPECT_FALSE(run.exitStatus);
  EXPECT_EQ(run.out, "\n\n✅ You are going to work on  " + componentDir.string() +
                         "\n\n\n + Running KubeSync up\n.\n..\n...\n\n ++ Warmup\nWindowWarmUp\n + Up\n");
  EXPECT_NE(run.err.find("⏳ Wait and kill when config.xml exists...\n"), std::string::npos);
  EXPECT_NE(run.err.find("⏳ Waiting for config.xml... attempt 1/20\n"), std::string::npos);
  EXPECT_NE(run.err.find("📄 config.xml found! Kill in progress...\n"), std::string::npos);
  EXPECT_NE(run.err.find("✅ Warmup process killed successfully.\n"), std::string::npos);
  EXPECT_EQ(kubeconfigs, (std::vector<std::string>{"id-token-access keepup " +
                                                    (home.programHome() / "kubeconfig.yaml").string()}));
  // runUp returns while the real start is still running, so that tool's record may arrive later.
  const auto started = recordsOf(2);
  ASSERT_EQ(started.size(), 2u);
  const nlohmann::json upArgs = {"up", "--log-level", "debug", "--namespace", "dev-keepup", "--context",
                                 "dev-keycloak", "--file", (componentDir / "okteto.yml").string()};
  for (const auto& r : started) {
    EXPECT_EQ(r["args"], upArgs);
    EXPECT_EQ(r["kubeconfig"], (home.programHome() / "kubeconfig.yaml").string());
    EXPECT_EQ(r["cwd"], componentDir.string());
    EXPECT_TRUE(r["stdinNull"]);
    EXPECT_EQ(r["extraFds"], nlohmann::json::array());
    EXPECT_EQ(r["ownSettings"], nlohmann::json::array()) << "no setting of the program reaches the tool";
    EXPECT_FALSE(r["sigintBlocked"]);
    EXPECT_FALSE(r["sigtermBlocked"]);
  }
  EXPECT_FALSE(running(started[0]["pid"].get<pid_t>())) << "the warm-up is killed and reaped";
  EXPECT_TRUE(running(started[1]["pid"].get<pid_t>())) << "the real start outlives the command";
}

TEST_F(UpDownTest, SecondUpFindsTheStateAndStartsAtOnce) {
  fs::create_directories(stateDir());
  std::ofstream(stateDir() / "config.xml") << "<config/>";
  const auto run = test::capture([&] { runUp(session(), "", services, fastSleep); });
  EXPECT_NE(run.out.find(".\n..\n...\n\n + Up\n"), std::string::npos);
  EXPECT_EQ(run.out.find("Warmup"), std::string::npos);
  EXPECT_EQ(recordsOf(1).size(), 1u);
}

TEST_F(UpDownTest, AWarmUpThatNeverWritesItsConfigIsKilledAfterTwentyAttempts) {
  fs::create_directories(stateDir());  // state present but incomplete
  const auto run = test::capture([&] { runUp(session(), "", services, fastSleep); });
  // One plus sign when the state folder exists, two when it is missing; the leading blank keeps
  // this search from matching the other form.
  EXPECT_NE(run.out.find(" + Warmup\nWindowWarmUp\n + Up\n"), std::string::npos);
  EXPECT_NE(run.err.find("attempt 20/20\n"), std::string::npos);
  EXPECT_NE(run.err.find("⚠️ Timeout: config.xml not found. Killing warmup...\n"), std::string::npos);
  EXPECT_EQ(sleeps, 20);
  const auto started = recordsOf(2);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_FALSE(running(started[0]["pid"].get<pid_t>()));
}

TEST_F(UpDownTest, AWarmUpThatEndsAtOnceIsNoticedAndEndsTheCommand) {
  home.env().set("FAKE_TOOL_EXIT_STATUS", "3");
  // Each wait lasts until the warm-up has ended (a zombie not yet reaped).
  const Sleeper untilEnded = [this](std::chrono::seconds) {
    ++sleeps;
    for (int i = 0; i < 500 && !endedUnreaped(); ++i) usleep(10000);
  };
  const auto run = test::capture([&] { runUp(session(), "", services, untilEnded); });
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("❌ The warmup process ended on its own with exit status 3\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("attempt 2/20"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("killed successfully"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find(" + Up"), std::string::npos) << "no real start";
  // The end may be noticed before the first wait, so 0 and 1 both pass.
  EXPECT_LE(sleeps, 1);
  ASSERT_EQ(records().size(), 1u);
  // Signal 0 only tests whether the pid exists. A zombie still counts as existing, so a failure
  // here means it was collected.
  EXPECT_NE(::kill(records()[0]["pid"].get<pid_t>(), 0), 0) << "the warm-up is reaped";
  EXPECT_FALSE(fs::exists(stateDir() / "config.xml"));
}

TEST_F(UpDownTest, DownStartsTheToolsOwnStop) {
  const auto run = test::capture([&] { runDown(session()); });
  EXPECT_FALSE(run.exitStatus);
  EXPECT_EQ(run.out, "\n\n✅ You are going to switch off the sync on  " + componentDir.string() +
                         "\n\n\n + Running KubeSync down\n.\n..\n...\n\n");
  const auto started = recordsOf(1);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]["args"][0], "down");
  EXPECT_TRUE(kubeconfigs.empty()) << "down uses the kubeconfig as it is";
}

TEST_F(UpDownTest, OutsideAComponentFolderNothingStarts) {
  // The home folder lies above vorlasdk, so the folder check must refuse it.
  fs::current_path(home.path());
  const auto up = test::capture([&] { runUp(session(), "", services, fastSleep); });
  EXPECT_EQ(up.exitStatus, 1);
  EXPECT_EQ(up.out, "Directory does not start with " + (home.path() / "vorlasdk").string() + "\n");
  EXPECT_EQ(test::capture([&] { runDown(session()); }).exitStatus, 1);
  EXPECT_TRUE(records().empty());
}

TEST_F(UpDownTest, FailedCredentialsEndUpBeforeTheTool) {
  // Replaces just the second step, so the login succeeds and the failure comes from the token
  // exchange.
  services.gcpAccessToken = [](const std::string&) {
    return util::Result<std::string>::failure("Errore STS: 401");
  };
  const auto run = test::capture([&] { runUp(session(), "", services, fastSleep); });
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.out.find("Errore STS: 401\n"), std::string::npos);
  EXPECT_TRUE(records().empty());
}

TEST_F(UpDownTest, AToolThatCannotStartIsAFatalLogLine) {
  // With config.xml in place runUp goes straight to the real start, and it must report the missing
  // tool rather than fetch it.
  fs::remove(toolPath());
  fs::create_directories(stateDir());
  std::ofstream(stateDir() / "config.xml") << "<config/>";
  const auto run = test::capture([&] { runUp(session(), "", services, fastSleep); });
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find(" Failed to start warmup: fork/exec " + toolPath() + ": No such file or directory\n"),
            std::string::npos);
}

}  // namespace
