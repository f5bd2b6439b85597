// `vorlasdk promote` in a pseudo-terminal against the platform simulator, from
// the login to the queued job. The program reads its endpoints from the
// environment file the way a workstation does (Env=dev, Host=127.0.0.1), so the
// simulator takes the fixed dev devops port and the REST API port 80 in a
// network namespace of this test's own, where it may.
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
// Starts the simulator with the sample data, runs the program in the
// foreground, stops the simulator and ends with the program's status.
const char* const kScript = R"(
ip link set lo up || exit 97
"$SIM" --data "$DATA" --grpc-port 30002 --http-port 80 --record "$WORK/record.jsonl" >"$WORK/sim.out" 2>&1 &
sim=$!
i=0; while [ ! -s "$WORK/sim.out" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done
"$PROGRAM" promote
rc=$?
kill $sim; wait $sim
exit $rc
)";

class PromoteE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vorla-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    work_ = pattern;
    fs::create_directories(work_ / "home" / ".vorlasdk");
    std::ofstream(work_ / "home" / ".vorlasdk" / ".env") << "Env=dev\nHost=127.0.0.1\n";
  }
  void TearDown() override { fs::remove_all(work_); }

  // The requests the simulator recorded on one REST path.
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
};

TEST_F(PromoteE2E, FromTheLoginToTheQueuedJob) {
  if (std::system("unshare -rn true 2>/dev/null") != 0) GTEST_SKIP() << "no network namespaces here";
  const std::string home = (work_ / "home").string();
  auto program = PtyProcess::spawn(
      "/usr/bin/unshare", {"-rn", "sh", "-c", kScript},
      {"HOME=" + home, "USERPROFILE=" + home, "WORK=" + work_.string(), "SIM=" VORLA_SIM_BINARY,
       "DATA=" VORLA_SOURCE_DIR "/sim/sample-data.json", "PROGRAM=" VORLA_BINARY,
       "VORLA_TELEGRAM_API=http://127.0.0.1", "DBUS_SESSION_BUS_ADDRESS="});
  // Each answer once its question is on the screen.
  const std::pair<const char*, const char*> dialogue[] = {
      {"Login: ", "mario.rossi@vorla.test\r"},
      {"Password: ", "try-me\r"},
      {"Choose a Tenant", "\r"},
      {"Choose a cluster", "\r"},
      {"Choose an Environment", "\x1b[B\r"},
      {"Choose a Microservice", "\r"},
      {"This environment is LOCKED, do you want to proceed anyway", "y\r"},
      {"Select Microservice (POD) Version", "\r"},
      {"Are you sure to proceed", "y\r"},
  };
  for (const auto& [question, answer] : dialogue) {
    ASSERT_TRUE(program->waitFor(question)) << "no [" << question << "] in:\n" << program->output();
    program->write(answer);
  }
  ASSERT_TRUE(program->waitFor("The job has been loaded successfully")) << program->output();
  EXPECT_EQ(program->waitExit(), 0) << program->output();

  const auto jobs = recorded("/api/v4/devops/setJob");
  ASSERT_EQ(jobs.size(), 1u);
  const auto body = nlohmann::json::parse(jobs[0]["body"].get<std::string>());
  EXPECT_EQ(body["pipeCode"], "DEP");
  EXPECT_EQ(body["enviro"], "qa");
  EXPECT_EQ(body["istanza"], "gke-dev-01-qa-keepup-settings");
  EXPECT_EQ(body["versione"], "21032302");
  EXPECT_EQ(body["tenant"], "CORE");
  ASSERT_EQ(recorded("/botbot-key-sim/sendMessage").size(), 1u);
}
#endif

}  // namespace
}  // namespace vorla
