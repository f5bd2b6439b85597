// vorlasdk doctor as users meet it: the real program beside the simulator,
// once on a terminal (the failed checks in red) and once into a pipe (plain
// text), with the same findings in the same order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/console_capture.h"
#include "support/e2e_home.h"
#include "support/file_text.h"
#include "support/skip_or_fail.h"

namespace vorla {
namespace {

namespace fs = std::filesystem;

// The set-up of E2EHome (Env dev, Host 127.0.0.1): the devops server and the
// REST API answer; tracker and git host are not set (not checked), key, tool
// and kubeconfig are not set up (failed).
const char* const kFindings[] = {
    "✅ devops server 127.0.0.1:30002 in plaintext",
    "✅ devops server 127.0.0.1:30002 answers over plaintext",
    "✅ client version 25050902; the devops server names the version it expects only at a login",
    "✅ REST API 127.0.0.1 reachable, without TLS",
    "➖ tracker not checked: VORLA_TRACKER_URL is not set",
    "❌ no kubeconfig at ",
};

void expectInOrder(const std::string& out) {
  size_t at = 0;
  for (const char* finding : kFindings) {
    const size_t found = out.find(finding, at);
    EXPECT_NE(found, std::string::npos) << finding << "\n" << out;
    if (found != std::string::npos) at = found;
  }
}

TEST(DoctorE2E, OnATerminalTheFailedChecksAreRed) {
  if (!test::networkNamespaces()) VORLA_SKIP_OR_FAIL() << "no network namespaces here";
  test::E2EHome home;
  auto program = home.runWithSimulator("doctor", {"NO_COLOR=", "CLICOLOR_FORCE="});
  EXPECT_EQ(program->waitExit(), 1) << program->output();
  const std::string out = program->output();
  expectInOrder(test::stripAnsi(out));
  EXPECT_NE(out.find("❌ \x1b[31mno kubeconfig at "), std::string::npos) << out;
  EXPECT_NE(out.find("➖ tracker not checked"), std::string::npos) << out;
  // Nobody was logged in: the one Login call carried no credentials.
  size_t logins = 0;
  for (const auto& request : home.recorded()) {
    const std::string method = request.value("method", "");
    if (method.size() < 6 || method.compare(method.size() - 6, 6, "/Login") != 0) continue;
    ++logins;
    const auto body = request.value("request", nlohmann::json::object());
    for (const char* field : {"login", "password", "token"}) EXPECT_EQ(body.value(field, ""), "") << field;
  }
  EXPECT_EQ(logins, 1u);
}

TEST(DoctorE2E, IntoAPipeItIsPlainText) {
  if (!test::networkNamespaces()) VORLA_SKIP_OR_FAIL() << "no network namespaces here";
  test::E2EHome home;
  // Standard output is a pipe; the script records the program's exit status after it.
  const fs::path script = home.work() / "piped.sh";
  std::ofstream(script) << "{ \"$REAL\" doctor; echo \"exit status $?\"; } | cat >\"$WORK/piped.txt\"\n";
  auto program = home.runWithSimulator(script.string(), {"PROGRAM=/bin/sh", "REAL=" VORLA_BINARY, "NO_COLOR=",
                                                        "CLICOLOR_FORCE="});
  EXPECT_EQ(program->waitExit(), 0) << program->output();
  const std::string out = test::readText(home.work() / "piped.txt");
  expectInOrder(out);
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  EXPECT_NE(out.find("\nexit status 1\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace vorla
