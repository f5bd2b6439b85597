// The shared choosers against the platform simulator: what each one sends and
// returns, how a failed call and a missing answer end, and the search rule.
#include <gtest/gtest.h>

#include <functional>
#include <cctype>

#include "choosers/cluster_environ.h"
#include "choosers/docker_tag.h"
#include "choosers/env_status.h"
#include "choosers/micro_chooser.h"
#include "choosers/sprint_branch.h"
#include "jobs/job_questions.h"
#include "support/console_capture.h"
#include "support/job_platform.h"
#include "support/signed_in_session.h"

using namespace vorla;
using nlohmann::json;
using test::JobPlatform;

namespace {

// T01 is the tenant that the expected DockerList and EnvironList requests below carry. With T02
// beside it, a chooser that sent a different tenant would fail those comparisons.
LoginRes session() {
  return test::signedInSession({.group = "G-KEEPUP", .tenants = {{"T01", "1", "First"}, {"T02", "0", "Second"}}});
}

// One row of the table: a call that must end the program with status 1 instead of returning,
// together with everything it may print and log.
struct Ending {
  const char* name;
  std::vector<std::string> faults;  // the simulator's faults; its data is empty
  std::function<void()> ask;
  std::string out;  // what is printed
  std::string log;  // the log line after the time stamp, "" for none
};

// GoogleTest finds this overload through the namespace of Ending, so it has to stay beside the
// struct. Without it a failing row would be shown as raw bytes instead of its name.
void PrintTo(const Ending& c, std::ostream* os) { *os << c.name; }

// Makes the simulator answer the given method with gRPC status 14, which is UNAVAILABLE. The part
// after the colon becomes the desc text, so "14:connection refused" turns into kCallError.
std::vector<std::string> failing(const std::string& method) {
  return {"--fail-grpc", method + "=14:connection refused"};
}
const std::vector<std::string> nothing;

const char* const kCallError = "rpc error: code = Unavailable desc = connection refused";
const std::string kFailedOut = std::string(kCallError) + "\n";
// Holds neither the time stamp nor the line break, because the test checks the stamp by pattern
// and adds the break itself.
const std::string kFailedLog = std::string("error streaming RPC: ") + kCallError;

// These three fields come back as clusterNome, clusterProfile and clusterProfileDescr in the
// MicroserviceList request that the search test compares, so a change here has to be made there
// too.
Cluster alpha() {
  Cluster c;
  c.Nome = "ALPHA";
  c.Profile = 3;
  c.ProfileDescr = "gold";
  return c;
}

}  // namespace

// Holds no state of its own: the body starts a new simulator and console for each row, so no
// recorded call or leftover key passes from one row to the next.
class ChooserEndingTest : public ::testing::TestWithParam<Ending> {};

// Compares both output streams in full, so an extra prompt, a second log line or a message on the
// wrong stream fails the row just as a wrong status does.
TEST_P(ChooserEndingTest, EndsWithStatusOne) {
  const Ending& c = GetParam();
  JobPlatform platform(json::object(), c.faults);
  // Three Enter presses stand ready for whatever the call reads.
  test::ConsoleCapture console("\r\r\r");
  // A call that returns normally yields nullopt rather than 0, so comparing with an optional
  // holding 1 tells a normal return from an exit.
  EXPECT_EQ(test::exitStatusOf(c.ask), std::optional<int>(1)) << c.name;
  EXPECT_EQ(test::stripAnsi(console.out()), c.out) << c.name;
  if (c.log.empty()) {
    EXPECT_EQ(console.err(), "") << c.name;
  } else {
    // "yyyy/MM/dd HH:mm:ss " then the message and a line break.
    const std::string err = console.err();
    // A mask of 20 characters: d stands for any digit, and the slashes, colons and blanks must
    // match as they are. The time itself varies from run to run and is not compared.
    const std::string stamp = "dddd/dd/dd dd:dd:dd ";
    // Has to stop the test on failure, because the loop indexes err up to the length of the stamp
    // and substr throws when its start lies past the end.
    ASSERT_GT(err.size(), stamp.size()) << c.name;
    // The cast to unsigned char is needed since isdigit is undefined for negative char values,
    // which non-ASCII output could produce.
    for (size_t i = 0; i < stamp.size(); ++i)
      EXPECT_TRUE(stamp[i] == 'd' ? std::isdigit(static_cast<unsigned char>(err[i])) != 0 : err[i] == stamp[i])
          << c.name << ": " << err;
    EXPECT_EQ(err.substr(stamp.size()), c.log + "\n") << c.name;
  }
}

// The failing() rows break one gRPC method, the others run on empty data. A failed call prints its
// error and logs it, except for the pipeline list, which logs nothing. The toggle row breaks the
// same EnvironmentStatus method as the status row, but its output starts with a blank line. The
// last lambda makes each row's name part of the test name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Endings, ChooserEndingTest,
    ::testing::Values(
        Ending{"ClusterCallFails", failing("ClusterList"), [] { choosers::ChooseCluster("t"); },
               kFailedOut, kFailedLog},
        Ending{"EnvironCallFails", failing("EnvironList"),
               [] { choosers::chooseEnviron(session(), "ALPHA", false); }, kFailedOut, kFailedLog},
        Ending{"MicroCallFails", failing("MicroserviceList"),
               [] { choosers::chooseMicro("t", alpha(), "deploy", false); }, kFailedOut, kFailedLog},
        Ending{"DockerCallFails", failing("DockerList"),
               [] { choosers::chooseDockerFromList(session(), "msX", true); }, kFailedOut, kFailedLog},
        Ending{"TagCallFails", failing("TagListDocker"),
               [] { choosers::chooseMsTagItem(session(), "api"); }, kFailedOut, kFailedLog},
        Ending{"SprintCallFails", failing("CurrentSprintBranch"),
               [] { choosers::getCurrentSprintBranch("G", "t"); }, kFailedOut, kFailedLog},
        Ending{"StatusCallFails", failing("EnvironmentStatus"),
               [] { choosers::getEnvStatus(session(), "ALPHA", "msX", "qa"); }, kFailedOut, kFailedLog},
        Ending{"ToggleCallFails", failing("EnvironmentStatus"),
               [] { choosers::toggleEnvironment("ALPHA", "qa", "msX", "", "u"); }, "\n" + kFailedOut,
               kFailedLog},
        // A failed pipeline list shows its text twice and leaves nothing to choose.
        Ending{"PipelineCallFails", failing("PipelineList"),
               [] { jobs::GetPipelinesList(session(), EnviroStruc{}); },
               kFailedOut + kFailedOut + "\nThere are no pipelines\n\n", ""},
        Ending{"NoClusters", nothing, [] { choosers::ChooseCluster("t"); }, "\nThere are no clusters\n\n", ""},
        Ending{"NoEnvironments", nothing, [] { choosers::chooseEnviron(session(), "ALPHA", true); },
               "\nThere are no environments\n\n", ""},
        Ending{"NoMicroservices", nothing, [] { choosers::chooseMicro("t", alpha(), "deploy", false); },
               "\nThere are no microservices\n\n", ""},
        Ending{"NoDockersForASingleChoice", nothing,
               [] { choosers::chooseDockerFromList(session(), "msX", false); }, "\nThere are no dockers\n\n", ""},
        Ending{"NoTags", nothing, [] { choosers::chooseMsTagItem(session(), "api"); },
               "\nThere are no tags for api\n\n", ""},
        Ending{"NoSprintBranch", nothing, [] { choosers::getCurrentSprintBranch("G-OTHER", "t"); },
               "\nThere is no current sprint branch for the group G-OTHER\n\n", ""},
        Ending{"NoPipelines", nothing, [] { jobs::GetPipelinesList(session(), EnviroStruc{}); },
               "\nThere are no pipelines\n\n", ""},
        Ending{"NoTenant", nothing,
               [] {
                 // The simulator has no environments either, yet the expected text differs from
                 // the NoEnvironments row, so a session without tenants must be noticed before an
                 // empty list is reported.
                 LoginRes s = session();
                 s.Tenants.clear();
                 choosers::chooseEnviron(s, "ALPHA", false);
               },
               "\nThere is no tenant in your session\n\n", ""}),
    [](const auto& param) { return std::string(param.param.name); });

// Gives every field a value of its own, so that two swapped fields in the conversion would show.
TEST(Choosers, ClusterKeepsTheRecordFieldsAndDropsTheRest) {
  JobPlatform platform(json::parse(R"({"clusters": [
    {"cluster": "ALPHA", "customer": "ACME", "profile": 2, "profileDescr": "master", "clusterDescr": "Alpha",
     "dominioProd": "a.example", "dominioStage": "s.a.example", "accessToken": "cluster-token",
     "ambiente": -4, "refappCustomerID": "R9", "clusterApi": "https://api"}]})"));
  test::ConsoleCapture console("\r");
  const Cluster got = choosers::ChooseCluster("sess-token");
  EXPECT_EQ(got.Nome, "ALPHA");
  EXPECT_EQ(got.Customer, "ACME");
  EXPECT_EQ(got.Profile, 2);
  EXPECT_EQ(got.ProfileDescr, "master");
  EXPECT_EQ(got.DominioProd, "a.example");
  EXPECT_EQ(got.DominioStage, "s.a.example");
  // Stays empty although the record fills both dominioProd and dominioStage; neither is used as a
  // substitute.
  EXPECT_EQ(got.Dominio, "");
  EXPECT_EQ(got.AccessToken, "cluster-token");
  EXPECT_EQ(got.Ambiente, -4);
  EXPECT_EQ(got.RefappCustomerID, "R9");
  // The answered prompt shows clusterDescr ("Alpha"), while the returned Nome is the cluster field
  // ("ALPHA").
  EXPECT_EQ(test::stripAnsi(console.out()), "Choose a cluster\n* ClusterDescr:   Alpha\n");
  // Comparing the whole list also proves that one request was made and that it carries nothing
  // besides the token.
  EXPECT_EQ(platform.grpc("ClusterList"), (std::vector<json>{{{"token", "sess-token"}}}));
}

// The first row is a decoy: its microserv contains the typed text but its nome is "orders". Were
// microserv searched as well, Enter would pick that row instead of the second.
TEST(Choosers, MicroserviceSearchLooksAtTheInstanceNameOnly) {
  JobPlatform platform(json::parse(R"({"microservices": {"*": [
    {"nome": "orders", "microserv": "Ms Settings view"},
    {"nome": "mssettings", "microserv": "Settings", "group": "G-X", "projectID": "P1", "cluster": "ALPHA",
     "clusters": [{"cluster": "GAMMA"}]}]}})"));
  // The slash opens the search, and Enter takes the match. "Ms Settings" has to find "mssettings",
  // so case and blanks do not count in the comparison.
  test::ConsoleCapture console("/Ms Settings\r");
  const Istanza got = choosers::chooseMicro("sess-token", alpha(), "promoteToMasterMs", true);
  EXPECT_EQ(got.Nome, "mssettings");
  EXPECT_EQ(got.Microserv, "Settings");
  EXPECT_EQ(got.Group, "G-X");
  EXPECT_EQ(got.ProjectID, "P1");
  EXPECT_EQ(got.Cluster, "ALPHA");
  // Clus gathers the cluster names of the nested clusters list, apart from the single Cluster
  // field above.
  EXPECT_EQ(got.Clus, std::vector<std::string>{"GAMMA"});
  EXPECT_EQ(got.NomeRefapp, "");
  EXPECT_EQ(platform.grpc("MicroserviceList"),
            (std::vector<json>{{{"token", "sess-token"}, {"clusterNome", "ALPHA"},
                               {"clusterProfileDescr", "gold"}, {"clusterProfile", 3},
                               {"swAction", "promoteToMasterMs"}, {"swRefapp", true}}}));
}

// With true as the last argument the stop row is the sole entry, so Enter returns it. The same
// empty data with false ends the program, as the NoDockersForASingleChoice row shows.
TEST(Choosers, StopRowLeadsEvenAnEmptyDockerList) {
  JobPlatform platform(json::object());
  test::ConsoleCapture console("\r");
  const Docker got = choosers::chooseDockerFromList(session(), "msX", true);
  EXPECT_EQ(got.Nome, " --- Stop Choosing Dockers --- ");
  // The stop row carries "-1" where a docker has its repository.
  EXPECT_EQ(got.GitRepo, "-1");
  EXPECT_FALSE(got.DoBuild);
  // No branch is sent.
  EXPECT_EQ(platform.grpc("DockerList"),
            (std::vector<json>{{{"token", "sess-token"}, {"microservice", "msX"}, {"tenant", "T01"}}}));
}

// With the flag off the request carries the session's stage, STAGE1; with it on, the cluster name
// ALPHA is sent as the stage.
TEST(Choosers, EnvironmentStageIsTheSessionsUnlessIntegrationIsShown) {
  for (const bool showIntegration : {false, true}) {
    // Made anew in each pass, so the request list checked at the end holds that pass's single
    // call.
    JobPlatform platform(json::parse(R"({"environments": {"*": [
      {"codiceEnv": "qa", "namespace": "ns-qa", "descEnv": "Quality", "swBuild": "0", "swProdStage": "1",
       "envVariables": "X=1"}]}})"));
    test::ConsoleCapture console("\r");
    const EnviroStruc got = choosers::chooseEnviron(session(), "ALPHA", showIntegration);
    EXPECT_EQ(got.CodiceEnv, "qa");
    EXPECT_EQ(got.Namespace, "ns-qa");
    EXPECT_EQ(got.DescEnv, "Quality");
    // The switches stay the strings "0" and "1"; they are not turned into numbers or booleans.
    EXPECT_EQ(got.SwBuild, "0");
    EXPECT_EQ(got.SwProdStage, "1");
    EXPECT_EQ(platform.grpc("EnvironList"),
              (std::vector<json>{{{"cluster", "ALPHA"}, {"tenant", "T01"},
                                 {"stage", showIntegration ? "ALPHA" : "STAGE1"}}}));
  }
}

// The branch is joined from the tag's team and build: KEEPUP and 21032302 give
// KEEPUP-21032302-bld-HOTFIX. The first tag has neither field, so choosing it could not give this
// result.
TEST(Choosers, HotfixBranchComesFromTheChosenTag) {
  JobPlatform platform(json::parse(R"({"tags": {"*": [
    {"name": "v1.0.0"}, {"name": "v1.2.0", "team": "KEEPUP", "build": "21032302"}]}})"));
  // The escape sequence is the down arrow, which moves to the second tag before Enter.
  test::ConsoleCapture console("\x1b[B\r");
  const auto got = choosers::chooseMsHotFixBranchTag(session(), "api");
  EXPECT_EQ(got.branch, "KEEPUP-21032302-bld-HOTFIX");
  EXPECT_EQ(got.tag, "v1.2.0");
  EXPECT_EQ(test::stripAnsi(console.out()), "Choose a Tag\n* Name:   v1.2.0\n");
}

// The group is an argument of its own and differs from the G-KEEPUP of session(). The branch is
// read from the nested currentSprintBranchMs object, the team from the level above it.
TEST(Choosers, SprintBranchOfAnotherGroup) {
  JobPlatform platform(json::parse(R"({"sprintBranches": {"G-OTHER":
    {"currentSprintBranchMs": {"branch": "OTHER-sprint-7"}, "team": "OTHERTEAM"}}})"));
  const auto got = choosers::getCurrentSprintBranch("G-OTHER", "sess-token");
  EXPECT_EQ(got.branch, "OTHER-sprint-7");
  EXPECT_EQ(got.team, "OTHERTEAM");
  EXPECT_EQ(platform.grpc("CurrentSprintBranch"),
            (std::vector<json>{{{"gruppo", "G-OTHER"}, {"token", "sess-token"}}}));
}
