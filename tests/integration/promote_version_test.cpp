// The version lookup of promote against a loopback REST API: the request it
// sends, the row it returns, and each way it ends.
#include <gtest/gtest.h>

#include <optional>

#include "jobs/promote_version.h"
#include "session/flag_map.h"
#include "support/console_capture.h"
#include "support/https_test_server.h"
#include "support/job_platform.h"
#include "support/signed_in_session.h"

using namespace vorla;

namespace {

// Calls jobs::ChoosePromoteVersion once for each Lookup row and checks how it ended, what it
// returned, what it printed and which request reached the platform simulator. The row's version
// list and fault go into the simulator before it starts, and the flag and the typed keys are in
// place before the call. An unreachable row stops after proving that no request arrived.
LoginRes session() {
  return test::signedInSession({.email = "mario.rossi@vorla.it", .tenants = {{"T01", "1", "First"}}});
}

const char* const kTwoBuilds =
    R"([{"version":"21032301","enviro":"qa"},{"version":"21032302","enviro":"qa"}])";

struct Lookup {
  const char* name;
  std::string enviro;
  std::string fault;               // a fault of the endpoint (500, 401, garbage), or the rows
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
  nlohmann::json data = nlohmann::json::parse(R"({"users": [{"token": "sess-token"}]})");
  // The body is parsed before the platform starts, so it must be valid JSON even in the garbage
  // row, where the fault replaces the reply.
  data["versionLists"]["*"] = nlohmann::json::parse(c.body);
  std::vector<std::string> faults;
  if (!c.fault.empty()) faults = {"--fail-rest", "/api/v4/devops/promoteVersionList=" + c.fault};
  test::JobPlatform platform(data, faults);
  test::EnvOverride unreachable;
  if (!c.reachable) unreachable.set("Host", test::unusedLoopbackUrl());
  setFlagMap({{"Canary", true}});  // the lookup never sends the canary marker

  // Cursor down, then Enter: with kTwoBuilds this moves off 21032301 and takes 21032302. The other
  // rows end without a choice.
  test::ConsoleCapture console("\x1b[B\r");
  std::string version;
  // When the call exits, version stays empty and exit holds the status; a normal return gives
  // nullopt.
  const auto exit = test::exitStatusOf(
      [&] { version = jobs::ChoosePromoteVersion(session(), "ALPHA-qa-keepup-ms", c.enviro, "ALPHA"); });
  // Emptied before the checks, because a failed ASSERT returns early and would leave Canary set
  // for later tests.
  setFlagMap({});
  EXPECT_EQ(exit, c.exit) << c.name;
  EXPECT_EQ(version, c.version) << c.name;
  const std::string out = test::stripAnsi(console.out());
  if (c.reachable) {
    EXPECT_EQ(out, c.out) << c.name;
  } else {
    EXPECT_EQ(out.rfind("Couldn't connect to server", 0), 0u) << out;
  }
  const auto requests = platform.rest("/api/v4/devops/promoteVersionList");
  // Must be an ASSERT: requests[0] is read below and does not exist when the count is 0.
  ASSERT_EQ(requests.size(), c.reachable ? 1u : 0u);
  if (!c.reachable) return;
  const auto& r = requests[0];
  EXPECT_EQ(r["method"], "POST");
  // The body is compared as text, so the order of the members and the lack of spaces count too.
  EXPECT_EQ(r["body"], R"({"Cluster":"ALPHA","ClusterOwner":"STAGE1","Enviro":")" + c.enviro +
                           R"(","Istanza":"ALPHA-qa-keepup-ms","Tenant":"T01"})");
  const std::pair<const char*, const char*> headers[] = {{"Content-Type", "application/json"},
                                                         {"Accept", "application/json"},
                                                         {"Authorization", "Bearer sess-token"},
                                                         {"User", ""},
                                                         {"Canary-Mode", ""}};
  for (const auto& [name, value] : headers) EXPECT_EQ(test::JobPlatform::header(r, name), value) << name;
}

// Apart from the first, all rows end with status 0, even for 500, 401 and no connection, so the
// output is what tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PromoteVersionTest,
    ::testing::Values(
        Lookup{"ReturnsTheChosenVersion", "qa", "", kTwoBuilds,
               "Select Microservice (POD) Version\n* Version:   21032302\n", std::nullopt, "21032302"},
        Lookup{"NoVersionsForProd", "prod", "", "[]",
               "\nThere are no Versions in QA merged in Master\n\nBye\n\n", 0},
        Lookup{"NoVersionsForUat", "uat", "", "[]",
               "\nThere are no Versions in QA merged in Master\n\nBye\n\n", 0},
        Lookup{"NoVersionsElsewhere", "qa", "", "[]", "\nThere are no Versions\n\nBye\n\n", 0},
        Lookup{"ReplyThatIsNoJsonCountsAsEmpty", "demo", "garbage", "[]",
               "\nThere are no Versions\n\nBye\n\n", 0},
        Lookup{"ServerError", "qa", "500", "[]", "Error 500\nInternal Server Error\n", 0},
        Lookup{"Unauthorized", "qa", "401", "[]", "Error 401\nUnauthorized\n", 0},
        Lookup{"Unreachable", "qa", "", "[]", "", 0, "", false}),
    [](const auto& param) { return std::string(param.param.name); });
