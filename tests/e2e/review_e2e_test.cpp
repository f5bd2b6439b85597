// `vorlasdk review` in a pseudo-terminal against the platform simulator with its
// sample data (the tracker and git host on the simulator's HTTP port 80), from
// the login to the repository choice. Each test has a network namespace of its
// own, so the fixed dev ports are free.
#include <gtest/gtest.h>

#include "support/e2e_home.h"
#include "support/skip_or_fail.h"

namespace vorla {
namespace {

#ifdef VORLA_SIM_BINARY
class ReviewE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::networkNamespaces()) VORLA_SKIP_OR_FAIL() << "no network namespaces here";
  }

  // Logs in as the sample user and answers the issue prompt with `issue`.
  std::unique_ptr<test::PtyProcess> reviewIssue(const std::string& issue) {
    auto program = e2e_.runWithSimulator("review");
    test::Dialogue dialogue = test::sampleLogin();
    dialogue.emplace_back("Issue: ", issue + "\r");
    test::answerEach(*program, dialogue);
    return program;
  }

  test::E2EHome e2e_;
};

TEST_F(ReviewE2E, ListsTheAffectedRepositoriesAndEndsWithNine) {
  auto program = reviewIssue("KEEPUP-101");
  ASSERT_TRUE(program->waitFor("Choosew repository")) << program->output();
  program->write("\x1b[B\r");
  EXPECT_EQ(program->waitExit(), 9) << program->output();
  const std::string& out = program->output();
  EXPECT_NE(out.find("Issue feature branch: KEEPUP-101-mariorossivorlatest-Cache-settings-per-tenant"),
            std::string::npos) << out;
  EXPECT_NE(out.find("Affected repositories: settings-api, settings-worker"), std::string::npos) << out;
  const size_t chosen = out.rfind("Repository:");  // the second row was chosen
  ASSERT_NE(chosen, std::string::npos) << out;
  EXPECT_NE(out.find("settings-worker", chosen), std::string::npos) << out;
  for (const char* secret : {"atl-token-sim", "git-token-sim", "try-me"}) EXPECT_EQ(out.find(secret), std::string::npos);
}

TEST_F(ReviewE2E, AnUnknownIssueSaysByeAndEndsWithZero) {
  auto program = reviewIssue("KEEPUP-999");
  EXPECT_EQ(program->waitExit(), 0) << program->output();
  EXPECT_NE(program->output().find("The issue does not exists"), std::string::npos) << program->output();
}
#endif

}  // namespace
}  // namespace vorla
