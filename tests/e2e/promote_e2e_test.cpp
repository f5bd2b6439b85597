// `vorlasdk promote` in a pseudo-terminal against the platform simulator, from
// the login to the queued job. The program reads its endpoints from the
// environment file the way a workstation does (Env=dev, Host=127.0.0.1), so the
// simulator takes the fixed dev devops port and the REST API port 80 in a
// network namespace of this test's own, where it may.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/e2e_home.h"
#include "support/skip_or_fail.h"

namespace vorla {
namespace {

#ifdef VORLA_SIM_BINARY
class PromoteE2E : public ::testing::Test {
 protected:
  test::E2EHome e2e_;
};

TEST_F(PromoteE2E, FromTheLoginToTheQueuedJob) {
  if (!test::networkNamespaces()) VORLA_SKIP_OR_FAIL() << "no network namespaces here";
  auto program = e2e_.runWithSimulator("promote", {"VORLA_TELEGRAM_API=http://127.0.0.1"});
  test::Dialogue dialogue = test::sampleLogin();
  dialogue.insert(dialogue.end(), {
      {"Choose a cluster", "\r"},
      {"Choose an Environment", "\x1b[B\r"},
      {"Choose a Microservice", "\r"},
      {"This environment is LOCKED, do you want to proceed anyway", "y\r"},
      {"Select Microservice (POD) Version", "\r"},
      {"Are you sure to proceed", "y\r"},
  });
  ASSERT_TRUE(test::answerEach(*program, dialogue));
  ASSERT_TRUE(program->waitFor("The job has been loaded successfully")) << program->output();
  EXPECT_EQ(program->waitExit(), 0) << program->output();

  const auto jobs = e2e_.recorded("/api/v4/devops/setJob");
  ASSERT_EQ(jobs.size(), 1u);
  const auto body = nlohmann::json::parse(jobs[0]["body"].get<std::string>());
  EXPECT_EQ(body["pipeCode"], "DEP");
  EXPECT_EQ(body["enviro"], "qa");
  EXPECT_EQ(body["istanza"], "gke-dev-01-qa-keepup-settings");
  EXPECT_EQ(body["versione"], "21032302");
  EXPECT_EQ(body["tenant"], "CORE");
  ASSERT_EQ(e2e_.recorded("/botbot-key-sim/sendMessage").size(), 1u);
  EXPECT_NE(program->output().find("Run it again without questions: vorlasdk promote --cluster "
                                   "'Development cluster' --env Quality --ms Settings "
                                   "--ignore-lock --pod-version 21032302 --yes"),
            std::string::npos)
      << program->output();
}

// Every question of the command answered by name: only the login is asked, and the job is the
// one the interactive run queues.
TEST_F(PromoteE2E, EveryAnswerGivenByNameAsksOnlyTheLogin) {
  if (!test::networkNamespaces()) VORLA_SKIP_OR_FAIL() << "no network namespaces here";
  // The harness passes one word after the program: a wrapper gives the answers.
  const auto wrapper = e2e_.work() / "promote-by-name";
  std::ofstream(wrapper) << "#!/bin/sh\nexec " VORLA_BINARY
                            " promote --cluster 'Development cluster' --env Quality --ms Settings "
                            "--ignore-lock --pod-version 21032302 --yes\n";
  std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
  auto program = e2e_.runWithSimulator(
      "promote", {"VORLA_TELEGRAM_API=http://127.0.0.1", "PROGRAM=" + wrapper.string()});
  ASSERT_TRUE(test::answerEach(*program, test::sampleLogin()));
  ASSERT_TRUE(program->waitFor("The job has been loaded successfully")) << program->output();
  EXPECT_EQ(program->waitExit(), 0) << program->output();
  for (const char* question : {"Choose a cluster", "Choose an Environment", "Choose a Microservice",
                               "[y/N]", "Select Microservice", "Run it again"})
    EXPECT_EQ(program->output().find(question), std::string::npos) << question;

  const auto jobs = e2e_.recorded("/api/v4/devops/setJob");
  ASSERT_EQ(jobs.size(), 1u);
  const auto body = nlohmann::json::parse(jobs[0]["body"].get<std::string>());
  EXPECT_EQ(body["enviro"], "qa");
  EXPECT_EQ(body["istanza"], "gke-dev-01-qa-keepup-settings");
  EXPECT_EQ(body["versione"], "21032302");
}
#endif

}  // namespace
}  // namespace vorla
