// `vorlasdk review` in a pseudo-terminal against the platform simulator with its
// sample data (the tracker and git host on the simulator's HTTP port 80), from
// the login to the repository choice. Each test has a network namespace of its
// own, so the fixed dev ports are free.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/pty_process.h"

namespace vorla {
namespace {

using test::PtyProcess;
namespace fs = std::filesystem;

#ifdef VORLA_SIM_BINARY
const char* const kScript = R"(
ip link set lo up || exit 97
"$SIM" --data "$DATA" --grpc-port 30002 --http-port 80 >"$WORK/sim.out" 2>&1 &
sim=$!
i=0; while [ ! -s "$WORK/sim.out" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done
"$PROGRAM" review
rc=$?
kill $sim; wait $sim
exit $rc
)";

class ReviewE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("unshare -rn true 2>/dev/null") != 0) GTEST_SKIP() << "no network namespaces here";
    std::string pattern = (fs::temp_directory_path() / "vorla-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    work_ = pattern;
    fs::create_directories(work_ / "home" / ".vorlasdk");
    std::ofstream(work_ / "home" / ".vorlasdk" / ".env") << "Env=dev\nHost=127.0.0.1\n";
  }
  void TearDown() override {
    if (!work_.empty()) fs::remove_all(work_);
  }

  // Logs in as the sample user and answers the issue prompt with `issue`.
  std::unique_ptr<PtyProcess> reviewIssue(const std::string& issue) {
    const std::string home = (work_ / "home").string();
    auto program = PtyProcess::spawn(
        "/usr/bin/unshare", {"-rn", "sh", "-c", kScript},
        {"HOME=" + home, "USERPROFILE=" + home, "WORK=" + work_.string(), "SIM=" VORLA_SIM_BINARY,
         "DATA=" VORLA_SOURCE_DIR "/sim/sample-data.json", "PROGRAM=" VORLA_BINARY, "DBUS_SESSION_BUS_ADDRESS="});
    const std::pair<const char*, std::string> dialogue[] = {
        {"Login: ", "mario.rossi@vorla.test\r"}, {"Password: ", "try-me\r"}, {"Choose a Tenant", "\r"},
        {"Issue: ", issue + "\r"}};
    for (const auto& [question, answer] : dialogue) {
      EXPECT_TRUE(program->waitFor(question)) << "no [" << question << "] in:\n" << program->output();
      program->write(answer);
    }
    return program;
  }

  fs::path work_;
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
