// `vorlasdk mtm` and `vorlasdk mig` in a pseudo-terminal against the platform
// simulator with its sample data, from the login to the queued job, in a
// network namespace of the test's own (fixed dev ports, REST API on port 80).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/pty_process.h"

namespace vorla {
namespace {

using test::PtyProcess;
namespace fs = std::filesystem;

#ifdef VORLA_SIM_BINARY
const char* const kScript = R"(
ip link set lo up || exit 97
"$SIM" --data "$DATA" --grpc-port 30002 --http-port 80 --record "$WORK/record.jsonl" >"$WORK/sim.out" 2>&1 &
sim=$!
i=0; while [ ! -s "$WORK/sim.out" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done
"$PROGRAM" "$COMMAND"
rc=$?
kill $sim; wait $sim
exit $rc
)";

using Dialogue = std::vector<std::pair<std::string, std::string>>;

class QueuedJobE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vorla-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    work_ = pattern;
    fs::create_directories(work_ / "home" / ".vorlasdk");
    std::ofstream(work_ / "home" / ".vorlasdk" / ".env") << "Env=dev\nHost=127.0.0.1\n";
  }
  void TearDown() override { fs::remove_all(work_); }

  // Logs in, answers each question once it is on the screen, and returns the
  // job body the simulator received.
  nlohmann::json run(const std::string& command, const Dialogue& questions) {
    const std::string home = (work_ / "home").string();
    auto program = PtyProcess::spawn(
        "/usr/bin/unshare", {"-rn", "sh", "-c", kScript},
        {"HOME=" + home, "USERPROFILE=" + home, "WORK=" + work_.string(), "SIM=" VORLA_SIM_BINARY,
         "DATA=" VORLA_SOURCE_DIR "/sim/sample-data.json", "PROGRAM=" VORLA_BINARY, "COMMAND=" + command,
         "VORLA_TELEGRAM_API=http://127.0.0.1", "DBUS_SESSION_BUS_ADDRESS="});
    Dialogue dialogue = {{"Login: ", "mario.rossi@vorla.test\r"}, {"Password: ", "try-me\r"},
                         {"Choose a Tenant", "\r"}};
    dialogue.insert(dialogue.end(), questions.begin(), questions.end());
    for (const auto& [question, answer] : dialogue) {
      EXPECT_TRUE(program->waitFor(question)) << "no [" << question << "] in:\n" << program->output();
      program->write(answer);
    }
    EXPECT_TRUE(program->waitFor("The job has been loaded successfully")) << program->output();
    EXPECT_EQ(program->waitExit(), 0) << program->output();
    output_ = program->output();
    const auto jobs = recorded("/api/v4/devops/setJob");
    EXPECT_EQ(jobs.size(), 1u);
    EXPECT_EQ(recorded("/botbot-key-sim/sendMessage").size(), 1u);
    return jobs.empty() ? nlohmann::json() : nlohmann::json::parse(jobs[0]["body"].get<std::string>());
  }

  std::vector<nlohmann::json> recorded(const std::string& path) const {
    std::vector<nlohmann::json> found;
    std::ifstream in(work_ / "record.jsonl");
    for (std::string line; std::getline(in, line);) {
      auto entry = nlohmann::json::parse(line);
      if (entry.value("path", "") == path) found.push_back(entry);
    }
    return found;
  }

  fs::path work_;
  std::string output_;
};

TEST_F(QueuedJobE2E, MergeToMasterShowsTheQaBuildAndQueuesTheMerge) {
  if (std::system("unshare -rn true 2>/dev/null") != 0) GTEST_SKIP() << "no network namespaces here";
  const auto body = run("mtm", {{"Choose a Microservice", "\r"},
                                {"I am going to promote the microservices: Settings. Are you sure?", "y\r"}});
  EXPECT_NE(output_.find("settings-api    1.4 v1.4.2 "), std::string::npos) << output_;
  EXPECT_EQ(body["pipeCode"], "MTM");
  EXPECT_EQ(body["doMergeToMaster"], true);
  EXPECT_EQ(body["istanza"], "gke-dev-01-qa-keepup-settings");
  EXPECT_EQ(body["sprintBranch"], "KEEPUP-2025-S10");
  EXPECT_FALSE(body.contains("enviro"));
}

TEST_F(QueuedJobE2E, MigrateCopiesTheMarketPlaceMicroservice) {
  if (std::system("unshare -rn true 2>/dev/null") != 0) GTEST_SKIP() << "no network namespaces here";
  const auto body = run("mig", {{"Choose a cluster", "\r"},
                                {"Choose a Microservice", "\r"},
                                {"Namespace destination: ", "shop\r"},
                                {"Are you sure to proceed", "y\r"}});
  EXPECT_EQ(body["pipeCode"], "MIGRATE");
  EXPECT_EQ(body["istanza"], "gke-market-01-prod-shopteam-mssettings-alpha");
  EXPECT_EQ(body["istanzaDst"], "gke-dev-01-prod-keepup-mssettings-alpha");
  EXPECT_EQ(body["tokenMarketPlace"], "market-token-sim");
  EXPECT_EQ(body["namespaceDst"], "shop");
  EXPECT_EQ(body["doMigrate"], true);
  const auto lookup = recorded("/api/v4/devops/getMarketPlaceClusterDetails");
  ASSERT_EQ(lookup.size(), 1u);
  EXPECT_FALSE(lookup[0]["headers"].contains("Authorization"));
}
#endif

}  // namespace
}  // namespace vorla
