// `vorlasdk down` in a pseudo-terminal: the workstation test with the tool
// already in place, the login against the simulator, and the tool's own stop
// started from the component folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/e2e_home.h"
#include "support/file_text.h"
#include "support/process_events.h"
#include "support/skip_or_fail.h"

namespace vorla {
namespace {

namespace fs = std::filesystem;

#if defined(VORLA_SIM_BINARY) && defined(VORLA_FAKE_TOOL)
TEST(WorkstationE2E, DownStopsTheSyncOfTheComponentFolder) {
  if (!test::networkNamespaces()) VORLA_SKIP_OR_FAIL() << "no network namespaces here";
  const test::E2EHome e2e;
  const fs::path work = e2e.work(), home = e2e.home();
  fs::create_directories(home / ".vorlasdk" / "bin");
  fs::copy_file(VORLA_FAKE_TOOL, home / ".vorlasdk" / "bin" / "okteto");
  const fs::path component = home / "vorlasdk" / "mssettings" / "dksettingsapi";
  fs::create_directories(component / "src");
  std::ofstream(component / "okteto.yml") << "dev:\n";

  // The terminal stays open until the tool, which may still be writing its
  // record once the program has ended, has written it.
  auto program = e2e.launch({"--cd", component.string(), "--hold", "--", "down"},
                            {"FAKE_TOOL_RECORD=" + (work / "tool.jsonl").string()});
  ASSERT_TRUE(program->waitFor("Checking KubeSync ✅")) << program->output();
  const std::pair<const char*, const char*> dialogue[] = {
      {"Login: ", "mario.rossi@vorla.test\r"}, {"Password: ", "try-me\r"}, {"Choose a Tenant", "\r"}};
  for (const auto& [question, answer] : dialogue) {
    ASSERT_TRUE(program->waitFor(question)) << "no [" << question << "] in:\n" << program->output();
    program->write(answer);
  }
  ASSERT_TRUE(program->waitFor(" + Running KubeSync down")) << program->output();
  ASSERT_TRUE(program->waitFor("[program ended: ")) << program->output();
  const auto recorded = [&] { return test::readText(work / "tool.jsonl").find('\n') != std::string::npos; };
  EXPECT_TRUE(test::waitForChangeIn(work, recorded)) << program->output();
  EXPECT_TRUE(e2e.release());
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
}
#endif

}  // namespace
}  // namespace vorla
