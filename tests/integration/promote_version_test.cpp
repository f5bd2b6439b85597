// The version lookup of promote against a loopback REST API: the request it
// sends, the row it returns, and each way it ends.
#include <gtest/gtest.h>

#include <optional>

#include "jobs/promote_version.h"
#include "session/flag_map.h"
#include "support/console_capture.h"
#include "support/job_platform.h"

using namespace vorla;

namespace {

LoginRes session() {
  LoginRes s;
  s.Token = "sess-token";
  s.Email = "mario.rossi@vorla.it";
  s.Stage = "STAGE1";
  s.Tenants = {{"T01", "1", "First"}};
  return s;
}

const char* const kTwoBuilds =
    R"([{"version":"21032301","enviro":"qa"},{"version":"21032302","enviro":"qa"}])";

struct Lookup {
  const char* name;
  std::string enviro;
  int status;
  std::string body;
  std::string out;                 // console output after the label line, or the whole output
  std::optional<int> exit;         // nullopt: a version was returned
  std::string version = "";
  bool reachable = true;
};

void PrintTo(const Lookup& c, std::ostream* os) { *os << c.name; }

}  // namespace

class PromoteVersionTest : public ::testing::TestWithParam<Lookup> {};

TEST_P(PromoteVersionTest, AsksTheListAndEndsOrReturns) {
  const Lookup& c = GetParam();
  test::JobPlatform platform;
  platform.versions = {c.status, c.body};
  platform.start();
  test::EnvOverride unreachable;
  if (!c.reachable) unreachable.set("Host", test::unusedLoopbackUrl());
  setFlagMap({{"Canary", true}});  // the lookup never sends the canary marker

  test::ConsoleCapture console("\x1b[B\r");
  std::string version;
  const auto exit = test::exitStatusOf(
      [&] { version = jobs::ChoosePromoteVersion(session(), "ALPHA-qa-keepup-ms", c.enviro, "ALPHA"); });
  setFlagMap({});
  EXPECT_EQ(exit, c.exit) << c.name;
  EXPECT_EQ(version, c.version) << c.name;
  const std::string out = test::stripAnsi(console.out());
  if (c.reachable) {
    EXPECT_EQ(out, c.out) << c.name;
  } else {
    EXPECT_EQ(out.rfind("Couldn't connect to server", 0), 0u) << out;
  }
  const auto requests = platform.restRequests("/api/v4/devops/promoteVersionList");
  ASSERT_EQ(requests.size(), c.reachable ? 1u : 0u);
  if (!c.reachable) return;
  const auto& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.body, R"({"Cluster":"ALPHA","ClusterOwner":"STAGE1","Enviro":")" + c.enviro +
                        R"(","Istanza":"ALPHA-qa-keepup-ms","Tenant":"T01"})");
  const std::pair<const char*, const char*> headers[] = {{"Content-Type", "application/json"},
                                                         {"Accept", "application/json"},
                                                         {"Authorization", "Bearer sess-token"}};
  for (const auto& [name, value] : headers) {
    ASSERT_NE(r.header(name), nullptr) << name;
    EXPECT_EQ(*r.header(name), value);
  }
  EXPECT_FALSE(r.hasHeaderIgnoringCase("User"));
  EXPECT_FALSE(r.hasHeaderIgnoringCase("Canary-Mode"));
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, PromoteVersionTest,
    ::testing::Values(
        Lookup{"ReturnsTheChosenVersion", "qa", 200, kTwoBuilds,
               "Select Microservice (POD) Version\n* Version:   21032302\n", std::nullopt, "21032302"},
        Lookup{"NoVersionsForProd", "prod", 200, "[]",
               "\nThere are no Versions in QA merged in Master\n\nBye\n\n", 0},
        Lookup{"NoVersionsForUat", "uat", 200, "[]",
               "\nThere are no Versions in QA merged in Master\n\nBye\n\n", 0},
        Lookup{"NoVersionsElsewhere", "qa", 200, "[]", "\nThere are no Versions\n\nBye\n\n", 0},
        Lookup{"ReplyThatIsNoJsonCountsAsEmpty", "demo", 200, "<html>", "\nThere are no Versions\n\nBye\n\n", 0},
        Lookup{"ServerError", "qa", 500, "boom", "Error 500\nboom\n", 0},
        Lookup{"Unauthorized", "qa", 401, "", "Error 401\n\n", 0},
        Lookup{"Unreachable", "qa", 200, "[]", "", 0, "", false}),
    [](const auto& param) { return std::string(param.param.name); });
