// The deploymentLog command in-process against the platform simulator: what
// it asks, the log request it sends, how the log is printed and each ending
// that does not come from a signal (those run in the end-to-end tests), and
// what the kill reports for each kind of server.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "devops/grpc_client.h"
#include "devops_ops/deployment_log.h"
#include "devops_ops/pod_log_kill.h"
#include "support/console_capture.h"
#include "support/job_platform.h"
#include "support/signed_in_session.h"

using namespace vorla;
using nlohmann::json;
using test::JobPlatform;

namespace {

LoginRes session() { return test::signedInSession({.team = "KEEPUP", .group = "core"}); }

// One cluster and stage; msSettings of the user's group, msOrders of another.
json data() {
  return json::parse(R"({
    "clusters": [{"cluster": "ALPHA", "clusterDescr": "Alpha cluster"}],
    "environments": {"*": [{"codiceEnv": "qa", "descEnv": "Quality"}]},
    "microservices": {"*": [{"nome": "mssettings", "microserv": "msSettings", "group": "core"},
                            {"nome": "msorders", "microserv": "msOrders", "group": "shop"}]},
    "dockers": {"*": [{"nome": "api", "gitRepo": "api"}, {"nome": "worker", "gitRepo": "worker"}]},
    "sprintBranches": {"*": {"currentSprintBranchMs": {"branch": "SHOP-S10"}, "team": "SHOPTEAM"}},
    "podLog": ["starting ", "api\n", "listening", " on :8080\n", "no line end"]
  })");
}

const std::string kDown = "\x1b[B";
const std::string kChooseSettings = "\r\r\r";
const std::string kProceed = "Do you want to proceed - To stop the log stream, press [ctrl]+c [y/N]: ";

struct LogCase {
  const char* name;
  std::string keys;                 // after cluster and environment
  std::vector<std::string> faults;  // simulator flags
  std::string tail;                 // the output after the last docker question
  std::optional<int> status;        // nullopt: returned to the handler
  json request;                     // the one log request, null for none
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

json logRequest(const std::string& microservice, const std::string& team, const std::string& docker) {
  return {{"cluster", "ALPHA"}, {"enviro", "qa"},   {"team", team},
          {"microservice", microservice}, {"tenant", "T07"}, {"docker", docker}};
}

const std::string kLog = kProceed + "y\nstarting api\nlistening on :8080\nno line end";

}  // namespace

class DeploymentLogTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(DeploymentLogTest, FollowsTheFirstChosenDocker) {
  const LogCase& c = GetParam();
  JobPlatform platform(data(), c.faults);
  test::ConsoleCapture console("\r\r" + c.keys);
  const auto status = test::exitStatusOf([] { DeploymentLog(session()); });
  const std::string out = test::stripAnsi(console.out());

  EXPECT_EQ(status, c.status);
  const size_t lastDocker = out.find('\n', out.rfind("* Docker:"));
  ASSERT_NE(lastDocker, std::string::npos) << out;
  const std::string tail = out.substr(lastDocker + 1);
  EXPECT_EQ(tail, c.tail) << out;
  EXPECT_EQ(console.err(), "");
  const auto requests = platform.grpc("PodLog");
  if (c.request.is_null()) {
    EXPECT_TRUE(requests.empty());
  } else {
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], c.request);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeploymentLogTest,
    ::testing::Values(
        LogCase{"own group", "\r" + kDown + "\r\ry\r", {}, kLog + "\nStream ended.\n", std::nullopt,
                logRequest("msSettings", "KEEPUP", "api")},
        LogCase{"another group sends that group's team", kDown + "\r" + kDown + "\r\ry\r", {},
                kLog + "\nStream ended.\n", std::nullopt, logRequest("msOrders", "SHOPTEAM", "api")},
        LogCase{"two dockers, one chosen twice: the first is followed",
                "\r" + kDown + kDown + "\r" + kDown + "\r" + kDown + kDown + "\r\ry\r", {},
                kLog + "\nStream ended.\n", std::nullopt, logRequest("msSettings", "KEEPUP", "worker")},
        LogCase{"refused", "\r" + kDown + "\r\rn\r", {}, kProceed + "n\n\nBye\n\n", 0, nullptr},
        LogCase{"no docker chosen", "\r\r", {}, "\nThere are no containers chosen\n\nBye\n\n", 0, nullptr},
        LogCase{"a stream broken after three pieces ends its line first", "\r" + kDown + "\r\ry\r",
                {"--break-stream", "PodLog=3"},
                kProceed + "y\nstarting api\nlistening\nrpc error: code = Unavailable desc = stream broken\n", 1,
                logRequest("msSettings", "KEEPUP", "api")},
        LogCase{"a status from the server", "\r" + kDown + "\r\ry\r", {"--fail-grpc", "PodLog=13:no pod"},
                kProceed + "y\nrpc error: code = Internal desc = no pod\n", 1, logRequest("msSettings", "KEEPUP", "api")}));

TEST(DeploymentLog, ADockerChosenTwiceIsNamedOnce) {
  JobPlatform platform(data());
  test::ConsoleCapture console(kDown + "\r" + kDown + "\r\r");
  const auto dockers = devops_ops::chooseDockers(session(), "msSettings");
  ASSERT_EQ(dockers.size(), 1u);
  EXPECT_EQ(dockers[0].Nome, "api");
  const std::string out = console.out();
  EXPECT_EQ(out.find("Item already choosed\n"), out.rfind("Item already choosed\n"));
  EXPECT_NE(out.find("Item already choosed\n"), std::string::npos);
}

// The kill that Ctrl-C sends, against servers that confirm it, never answer it
// or cannot be reached; the wait for the confirmation is short where it runs out.
struct KillCase {
  const char* name;
  json data;                         // simulator data
  std::chrono::milliseconds wait;    // for the confirmation
  bool reachable;                    // false: the connection points at a closed port
  devops_ops::KillOutcome outcome;
  std::string report;                // its start
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class DeploymentLogKill : public ::testing::TestWithParam<KillCase> {};

TEST_P(DeploymentLogKill, SaysWhetherTheServerConfirmedIt) {
  const KillCase& c = GetParam();
  JobPlatform platform(c.data);
  if (!c.reachable) GrpcClientInst.GrpcClient = devops::openChannel("127.0.0.1:1");
  const auto started = std::chrono::steady_clock::now();
  const devops_ops::KillResult result = devops_ops::sendKill(c.wait);
  const auto took = std::chrono::steady_clock::now() - started;

  EXPECT_EQ(result.outcome, c.outcome);
  EXPECT_EQ(devops_ops::killReport(result).substr(0, c.report.size()), c.report) << devops_ops::killReport(result);
  // An answer ends the wait at once; only silence waits it out.
  if (c.outcome == devops_ops::KillOutcome::Unconfirmed) EXPECT_GE(took, c.wait);
  else EXPECT_LT(took, c.wait);
  if (c.outcome == devops_ops::KillOutcome::Confirmed) {
    const auto requests = platform.grpc("PodLog");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (json{{"kill", "kill"}}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, DeploymentLogKill,
    ::testing::Values(
        KillCase{"confirmed", data(), std::chrono::seconds(20), true, devops_ops::KillOutcome::Confirmed,
                 "\n\nDeployment Log is killed by the user\n\n"},
        KillCase{"frozen server", {{"podLogKillHangs", true}}, std::chrono::milliseconds(200), true,
                 devops_ops::KillOutcome::Unconfirmed,
                 "\n\nThe kill of the Deployment Log could not be confirmed by the server\n\n"},
        KillCase{"server slow to close", {{"podLogKillCloseMs", 20000}}, std::chrono::milliseconds(200), true,
                 devops_ops::KillOutcome::Unconfirmed, "\n\nThe kill of the Deployment Log could not be confirmed"},
        KillCase{"server out of reach", data(), std::chrono::seconds(20), false, devops_ops::KillOutcome::Failed,
                 "rpc error: code = Unavailable desc = "}));
