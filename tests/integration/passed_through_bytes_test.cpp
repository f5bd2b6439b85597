// With escape codes off (output to a pipe or a file), the program's own codes
// go, while the deployment log's bytes reach the output exactly as received.
#include <gtest/gtest.h>

#include <algorithm>

#include "console/escape_codes.h"
#include "devops_ops/deployment_log.h"
#include "support/console_capture.h"
#include "support/job_platform.h"
#include "support/signed_in_session.h"

using namespace vorla;

namespace {

LoginRes session() { return test::signedInSession({.team = "KEEPUP", .group = "core"}); }

TEST(PassedThroughBytes, TheDeploymentLogKeepsItsCodesWhenTheProgramHasNone) {
  const std::string logged = "\x1b[31mERROR\x1b[0m pod \x1b[2Krestarted\n";
  nlohmann::json data = nlohmann::json::parse(R"({
    "clusters": [{"cluster": "ALPHA", "clusterDescr": "Alpha cluster"}],
    "environments": {"*": [{"codiceEnv": "qa", "descEnv": "Quality"}]},
    "microservices": {"*": [{"nome": "mssettings", "microserv": "msSettings", "group": "core"}]},
    "dockers": {"*": [{"nome": "api", "gitRepo": "api"}]},
    "sprintBranches": {"*": {"currentSprintBranchMs": {"branch": "SHOP-S10"}, "team": "SHOPTEAM"}}
  })");
  data["podLog"] = {logged};
  test::JobPlatform platform(data);
  const bool saved = console::setEscapeCodes(false);
  test::ConsoleCapture console("\r\r\r\x1b[B\r\ry\r");
  test::exitStatusOf([] { DeploymentLog(session()); });
  console::setEscapeCodes(saved);

  const std::string out = console.out();
  ASSERT_NE(out.find("* Docker:"), std::string::npos) << out;
  ASSERT_NE(out.find(logged), std::string::npos) << out;
  // Every escape byte in the output is one of the log's own.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\x1b'), std::count(logged.begin(), logged.end(), '\x1b'))
      << out;
}

}  // namespace
