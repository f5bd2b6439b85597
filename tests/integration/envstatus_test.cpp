// The envstatus command in-process against the fake devops server: how each
// status text reads, both questions and their endings, and the three request
// shapes (the command's query, the lock switch, the promote's query).
#include <gtest/gtest.h>

#include <optional>

#include "choosers/env_status.h"
#include "support/console_capture.h"
#include "support/fake_devops.h"

using namespace vorla;
using test::FakeDevops;

namespace {

LoginRes session() {
  LoginRes s;
  s.Token = "sess-token";
  s.Login = "anna.bianchi@vorla.it";
  s.Stage = "STAGE1";
  s.Tenants = {{"T07", "1", "Tenant seven"}};
  return s;
}

void fill(FakeDevops& d) {
  auto* c = d.clusters.add_clusters();
  c->set_cluster("ALPHA");
  c->set_clusterdescr("Alpha cluster");
  auto* e = d.environs.add_environlists();
  e->set_codiceenv("qa");
  e->set_descenv("Quality");
  auto* m = d.micros.add_microservices();
  m->set_nome("mssettings");
  m->set_microserv("msSettings");
  d.toggleLog = "Environment qa locked by annabianchivorlait";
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

const std::string kToggled = "\n\n\nEnvironment qa locked by annabianchivorlait\n\n";

}  // namespace

class EnvstatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(EnvstatusTest, ShowsTheStatusAndSwitchesOnlyOnYes) {
  const StatusCase& c = GetParam();
  FakeDevops devops;
  fill(devops);
  devops.statusLog = c.statusLog;
  devops.start();

  test::ConsoleCapture console("\r\r\r" + c.answer + "\r");
  const auto status = test::exitStatusOf([] { Envstatus(session()); });
  const std::string out = test::stripAnsi(console.out());

  EXPECT_EQ(status, c.status) << c.name;
  const std::string chosen = "* Microservice:   msSettings\n";
  ASSERT_NE(out.find(chosen), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.find(chosen) + chosen.size()), c.shown) << c.name;
  EXPECT_EQ(console.err(), "");

  // The command's query: the cleaned login and the tenant, no customer, no action.
  const auto requests = devops.requestsOf<pb::EnvironmentStatusRequest>("EnvironmentStatus");
  ASSERT_EQ(requests.size(), c.toggled ? 2u : 1u) << c.name;
  const auto& query = requests[0];
  EXPECT_EQ(query.cluster(), "ALPHA");
  EXPECT_EQ(query.enviro(), "qa");
  EXPECT_EQ(query.microservice(), "msSettings");
  EXPECT_EQ(query.user(), "annabianchivorlait");
  EXPECT_EQ(query.tenant(), "T07");
  EXPECT_EQ(query.customer(), "");
  EXPECT_EQ(query.action(), "");
  if (c.toggled) {
    // The switch: same target and user, "TOGGLE", and no tenant.
    const auto& toggle = requests[1];
    EXPECT_EQ(toggle.cluster(), "ALPHA");
    EXPECT_EQ(toggle.enviro(), "qa");
    EXPECT_EQ(toggle.microservice(), "msSettings");
    EXPECT_EQ(toggle.user(), "annabianchivorlait");
    EXPECT_EQ(toggle.action(), "TOGGLE");
    EXPECT_EQ(toggle.tenant(), "");
    EXPECT_EQ(toggle.customer(), "");
  }
  // The environment list of this command asks with the cluster as stage.
  const auto environs = devops.requestsOf<pb::getEnvironListRequest>("EnvironList");
  ASSERT_EQ(environs.size(), 1u);
  EXPECT_EQ(environs[0].stage(), "ALPHA");
  const auto micros = devops.requestsOf<pb::getMicroserviceListRequest>("MicroserviceList");
  ASSERT_EQ(micros.size(), 1u);
  EXPECT_EQ(micros[0].swaction(), "deploy");
  EXPECT_FALSE(micros[0].swrefapp());
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, EnvstatusTest,
    ::testing::Values(
        StatusCase{"ZeroLocksOnYes", "0", "y",
                   "\n\nThe Status is UNLOCK\n\nDo you want to LOCK this environment [y/N]: y\n" + kToggled,
                   0, true},
        StatusCase{"EmptyIsUnlocked", "", "n",
                   "\n\nThe Status is UNLOCK\n\nDo you want to LOCK this environment [y/N]: n\n\nBye\n\n",
                   0, false},
        StatusCase{"CapitalYDeclines", "0", "Y",
                   "\n\nThe Status is UNLOCK\n\nDo you want to LOCK this environment [y/N]: Y\n\nBye\n\n",
                   0, false},
        StatusCase{"TwoIsLockedHere", "2", "y",
                   "\n\nThe Status is LOCK\n\nDo you want to UNLOCK this environment [y/N]: y\n" + kToggled,
                   0, true},
        StatusCase{"DecliningToUnlockReturns", "1", "",
                   "\n\nThe Status is LOCK\n\nDo you want to UNLOCK this environment [y/N]: \n",
                   std::nullopt, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(GetEnvStatus, SendsTheTenantButNoUserAndPrintsNothing) {
  FakeDevops devops;
  devops.statusLog = "1";
  devops.start();
  test::ConsoleCapture console;
  EXPECT_EQ(choosers::getEnvStatus(session(), "ALPHA", "msSettings", "uat"), "1");
  EXPECT_EQ(console.out(), "");
  const auto requests = devops.requestsOf<pb::EnvironmentStatusRequest>("EnvironmentStatus");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].cluster(), "ALPHA");
  EXPECT_EQ(requests[0].microservice(), "msSettings");
  EXPECT_EQ(requests[0].enviro(), "uat");
  EXPECT_EQ(requests[0].tenant(), "T07");
  EXPECT_EQ(requests[0].user(), "");
  EXPECT_EQ(requests[0].action(), "");
}
