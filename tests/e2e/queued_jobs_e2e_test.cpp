// `vorlasdk mtm` and `vorlasdk mig` in a pseudo-terminal against the platform
// simulator with its sample data, from the login to the queued job, in a
// network namespace of the test's own (fixed dev ports, REST API on port 80).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/e2e_home.h"
#include "support/skip_or_fail.h"

namespace vorla {
namespace {

#ifdef VORLA_SIM_BINARY
class QueuedJobE2E : public ::testing::Test {
 protected:
  // Logs in, answers each question once it is on the screen, and returns the
  // job body the simulator received.
  nlohmann::json run(const std::string& command, const test::Dialogue& questions) {
    auto program = e2e_.runWithSimulator(command, {"VORLA_TELEGRAM_API=http://127.0.0.1"});
    test::Dialogue dialogue = test::sampleLogin();
    dialogue.insert(dialogue.end(), questions.begin(), questions.end());
    test::answerEach(*program, dialogue);
    EXPECT_TRUE(program->waitFor("The job has been loaded successfully")) << program->output();
    EXPECT_EQ(program->waitExit(), 0) << program->output();
    output_ = program->output();
    const auto jobs = e2e_.recorded("/api/v4/devops/setJob");
    EXPECT_EQ(jobs.size(), 1u);
    EXPECT_EQ(e2e_.recorded("/botbot-key-sim/sendMessage").size(), 1u);
    return jobs.empty() ? nlohmann::json() : nlohmann::json::parse(jobs[0]["body"].get<std::string>());
  }

  test::E2EHome e2e_;
  std::string output_;
};

TEST_F(QueuedJobE2E, MergeToMasterShowsTheQaBuildAndQueuesTheMerge) {
  if (!test::networkNamespaces()) VORLA_SKIP_OR_FAIL() << "no network namespaces here";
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
  if (!test::networkNamespaces()) VORLA_SKIP_OR_FAIL() << "no network namespaces here";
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
  const auto lookup = e2e_.recorded("/api/v4/devops/getMarketPlaceClusterDetails");
  ASSERT_EQ(lookup.size(), 1u);
  EXPECT_FALSE(lookup[0]["headers"].contains("Authorization"));
}
#endif

}  // namespace
}  // namespace vorla
