// `vorlasdk down` in a pseudo-terminal: the workstation test with the tool
// already in place, the login against the simulator, and the tool's own stop
// started from the component folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/e2e_home.h"
#include "support/pty_process.h"
#include "support/skip_or_fail.h"

namespace vorla {
namespace {

using test::PtyProcess;
namespace fs = std::filesystem;

#if defined(VORLA_SIM_BINARY) && defined(VORLA_FAKE_TOOL)
const std::string kScript = std::string(test::kStartSimulator) + R"(
ip link set lo up || exit 97
start_sim "$SIM" --data "$DATA" --grpc-port 30002 --http-port 80
cd "$COMPONENT" && "$PROGRAM" down
rc=$?
i=0; while [ ! -s "$FAKE_TOOL_RECORD" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done
kill $sim; wait $sim
exit $rc
)";

TEST(WorkstationE2E, DownStopsTheSyncOfTheComponentFolder) {
  if (std::system("unshare -rn true 2>/dev/null") != 0) VORLA_SKIP_OR_FAIL() << "no network namespaces here";
  std::string pattern = (fs::temp_directory_path() / "vorla-e2e-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path work = pattern, home = work / "home";
  fs::create_directories(home / ".vorlasdk" / "bin");
  std::ofstream(home / ".vorlasdk" / ".env") << "Env=dev\nHost=127.0.0.1\n";
  fs::copy_file(VORLA_FAKE_TOOL, home / ".vorlasdk" / "bin" / "okteto");
  const fs::path component = home / "vorlasdk" / "mssettings" / "dksettingsapi";
  fs::create_directories(component / "src");
  std::ofstream(component / "okteto.yml") << "dev:\n";

  auto program = PtyProcess::spawn(
      "/usr/bin/unshare", {"-rn", "sh", "-c", kScript},
      {"HOME=" + home.string(), "USERPROFILE=" + home.string(), "WORK=" + work.string(), "SIM=" VORLA_SIM_BINARY,
       "DATA=" VORLA_SOURCE_DIR "/sim/sample-data.json", "PROGRAM=" VORLA_BINARY,
       "COMPONENT=" + component.string(), "FAKE_TOOL_RECORD=" + (work / "tool.jsonl").string(),
       "DBUS_SESSION_BUS_ADDRESS="});
  ASSERT_TRUE(program->waitFor("Checking KubeSync ✅")) << program->output();
  const std::pair<const char*, const char*> dialogue[] = {
      {"Login: ", "mario.rossi@vorla.test\r"}, {"Password: ", "try-me\r"}, {"Choose a Tenant", "\r"}};
  for (const auto& [question, answer] : dialogue) {
    ASSERT_TRUE(program->waitFor(question)) << "no [" << question << "] in:\n" << program->output();
    program->write(answer);
  }
  ASSERT_TRUE(program->waitFor(" + Running KubeSync down")) << program->output();
  EXPECT_EQ(program->waitExit(), 0) << program->output();
  EXPECT_NE(program->output().find("You are going to switch off the sync on  " + component.string()),
            std::string::npos);
  std::ifstream in(work / "tool.jsonl");
  std::string line;
  ASSERT_TRUE(std::getline(in, line)) << program->output();
  const auto record = nlohmann::json::parse(line);
  EXPECT_EQ(record["args"][0], "down");
  EXPECT_EQ(record["cwd"], component.string());
  EXPECT_EQ(record["kubeconfig"], (home / ".vorlasdk" / "kubeconfig.yaml").string());
  fs::remove_all(work);
}
#endif

}  // namespace
}  // namespace vorla
