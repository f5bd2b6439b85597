// The envstatus command in-process against the platform simulator: how each
// status text reads, both questions and their endings, and the three request
// shapes (the command's query, the lock switch, the promote's query).
#include <gtest/gtest.h>

#include <optional>

#include "choosers/env_status.h"
#include "support/console_capture.h"
#include "support/job_platform.h"
#include "support/signed_in_session.h"

using namespace vorla;
using nlohmann::json;
using test::JobPlatform;

namespace {

LoginRes session() { return test::signedInSession({.login = "anna.bianchi@vorla.it"}); }

// One cluster, one stage and one microservice, locked with the given status.
json data(const std::string& status) {
  json d = json::parse(R"({
    "clusters": [{"cluster": "ALPHA", "clusterDescr": "Alpha cluster"}],
    "environments": {"*": [{"codiceEnv": "qa", "descEnv": "Quality"}]},
    "microservices": {"*": [{"nome": "mssettings", "microserv": "msSettings"}]}
  })");
  d["locks"]["ALPHA/qa/msSettings"] = status;
  return d;
}

struct StatusCase {
  const char* name;
  std::string statusLog;
  std::string answer;
  std::string shown;          // after the chosen microservice line
  std::optional<int> status;  // nullopt: returned to the command handler
  bool toggled;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

// The simulator's answers to the switch.
const std::string kNowLocked = "\n\n\nThe environment is now LOCKED\n\n";
const std::string kNowUnlocked = "\n\n\nThe environment is now UNLOCKED\n\n";

}  // namespace

class EnvstatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(EnvstatusTest, ShowsTheStatusAndSwitchesOnlyOnYes) {
  const StatusCase& c = GetParam();
  JobPlatform platform(data(c.statusLog));

  test::ConsoleCapture console("\r\r\r" + c.answer + "\r");
  const auto status = test::exitStatusOf([] { Envstatus(session()); });
  const std::string out = test::stripAnsi(console.out());

  EXPECT_EQ(status, c.status) << c.name;
  const std::string chosen = "* Microservice:   msSettings\n";
  ASSERT_NE(out.find(chosen), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.find(chosen) + chosen.size()), c.shown) << c.name;
  EXPECT_EQ(console.err(), "");

  // The command's query: the cleaned login and the tenant, no customer, no action.
  // The command's query carries the cleaned login and the tenant; the switch
  // the same target and user with "TOGGLE", and no tenant. Empty fields are
  // not sent, so they are absent from the record.
  const json target = {{"cluster", "ALPHA"}, {"enviro", "qa"}, {"microservice", "msSettings"},
                       {"user", "annabianchivorlait"}};
  json query = target, toggle = target;
  query["tenant"] = "T07";
  toggle["action"] = "TOGGLE";
  std::vector<json> expected = {query};
  if (c.toggled) expected.push_back(toggle);
  EXPECT_EQ(platform.grpc("EnvironmentStatus"), expected) << c.name;
  // The environment list of this command asks with the cluster as stage.
  EXPECT_EQ(platform.grpc("EnvironList"),
            (std::vector<json>{{{"cluster", "ALPHA"}, {"tenant", "T07"}, {"stage", "ALPHA"}}}));
  EXPECT_EQ(platform.grpc("MicroserviceList"),
            (std::vector<json>{{{"token", "sess-token"}, {"clusterNome", "ALPHA"}, {"swAction", "deploy"}}}));
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, EnvstatusTest,
    ::testing::Values(
        StatusCase{"ZeroLocksOnYes", "0", "y",
                   "\n\nThe Status is UNLOCK\n\nDo you want to LOCK this environment [y/N]: y\n" + kNowLocked,
                   0, true},
        StatusCase{"EmptyIsUnlocked", "", "n",
                   "\n\nThe Status is UNLOCK\n\nDo you want to LOCK this environment [y/N]: n\n\nBye\n\n",
                   0, false},
        StatusCase{"CapitalYDeclines", "0", "Y",
                   "\n\nThe Status is UNLOCK\n\nDo you want to LOCK this environment [y/N]: Y\n\nBye\n\n",
                   0, false},
        StatusCase{"TwoIsLockedHere", "2", "y",
                   "\n\nThe Status is LOCK\n\nDo you want to UNLOCK this environment [y/N]: y\n" + kNowLocked,
                   0, true},
        StatusCase{"OneUnlocksOnYes", "1", "y",
                   "\n\nThe Status is LOCK\n\nDo you want to UNLOCK this environment [y/N]: y\n" + kNowUnlocked,
                   0, true},
        StatusCase{"DecliningToUnlockReturns", "1", "",
                   "\n\nThe Status is LOCK\n\nDo you want to UNLOCK this environment [y/N]: \n",
                   std::nullopt, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(GetEnvStatus, SendsTheTenantButNoUserAndPrintsNothing) {
  json d = data("0");
  d["locks"]["ALPHA/uat/msSettings"] = "1";
  JobPlatform platform(d);
  test::ConsoleCapture console;
  EXPECT_EQ(choosers::getEnvStatus(session(), "ALPHA", "msSettings", "uat"), "1");
  EXPECT_EQ(console.out(), "");
  EXPECT_EQ(platform.grpc("EnvironmentStatus"),
            (std::vector<json>{{{"cluster", "ALPHA"}, {"microservice", "msSettings"}, {"enviro", "uat"},
                               {"tenant", "T07"}}}));
}
