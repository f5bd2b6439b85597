// The metadata, configmap and virtual service regenerations in-process against
// the platform simulator: the questions asked and their order, the job body
// received, the pipeline and docker lookups and the notice.
#include <gtest/gtest.h>

#include "jobs/regeneration.h"
#include "session/flag_map.h"
#include "support/console_capture.h"
#include "support/job_scenario.h"

using namespace vorla;
using nlohmann::json;
using test::JobScenario;
using test::no;
using test::pick;
using test::yes;

namespace {

// Plays whole regeneration dialogues by typed keys and checks the job that results. Each Case
// joins a JobScenario, which holds the keys and the expectations for that run, with the
// regeneration to start; runJobScenario plays it on platformData and hands back the job body for
// the checks common to all kinds. The enums name list positions, so they and the order of the rows
// in platformData must change together. The canary test stands apart, as it needs the flag on and
// looks at the request header.
const std::string kEmail = "mario.rossi@vorla.it";
enum Stage { kInt, kQa };
enum Micro { kOwnGroup, kOtherGroup };
// The stop row is no part of the docker data: it comes before the containers, so the single
// container sits at position 1, not 0.
enum DockerRow { kStop, kApi };
// Positions among the pipelines with swBuild 0. BLD has swBuild 1 and is not counted.
enum Pipeline { kMetadata, kRoutes };

// The expected names are built from these rows. For msSettings in int, cluster, environment, team
// and nome in lower case give alpha-int-keepup-mssettings, and "ms-int." before dominioStage gives
// ms-int.stage.alpha.example. msOrders belongs to G-OTHER, whose team here is OTHERTEAM, hence
// alpha-qa-otherteam-msorders.
json platformData() {
  return json::parse(R"({
    "users": [{"login": "mario.rossi@vorla.it", "token": "sess-token"}],
    "clusters": [{"cluster": "ALPHA", "clusterDescr": "Alpha cluster", "profile": 2,
                  "dominioProd": "alpha.example", "dominioStage": "stage.alpha.example"}],
    "environments": {"*": [
      {"codiceEnv": "int", "descEnv": "Stage int", "swBuild": "1", "swProdStage": "0"},
      {"codiceEnv": "qa", "descEnv": "Stage qa", "swBuild": "0", "swProdStage": "0"}]},
    "microservices": {"*": [
      {"nome": "mssettings", "microserv": "msSettings", "cluster": "ALPHA", "group": "G-KEEPUP"},
      {"nome": "msorders", "microserv": "msOrders", "cluster": "ALPHA", "group": "G-OTHER"}]},
    "dockers": {"*": [{"nome": "ms-settings-api", "gitRepo": "repo/ms-settings-api"}]},
    "sprintBranches": {"G-OTHER": {"currentSprintBranchMs": {"branch": "OTHER-sprint-7"}, "team": "OTHERTEAM"}},
    "pipelines": [
      {"swBuild": "0", "code": "MRG", "description": "Metadata"},
      {"swBuild": "0", "code": "VSR", "description": "Routes"},
      {"swBuild": "1", "code": "BLD", "description": "Build"}]
  })");
}

// Members of every regeneration body, from the session and the environment.
const json kSessionMembers = {{"user", "mariorossivorlait"}, {"email", kEmail}, {"tenant", "T01"},
                              {"TelegramID", "-100123"}, {"telegramKey", "4242:AbC"},
                              {"coreApiVersion", "v2"}, {"typeGit", "bitbucket"},
                              {"urlGit", "https://git.example"}, {"devopsEnviro", "int"},
                              {"cluster", "ALPHA"}};

// Members no regeneration sends.
const std::vector<std::string> kNeverSent = {"canaryProduction", "namespace", "clusterSource",
                                             "versione", "migrateInt", "doRefapp", "doMergeToMaster"};

struct Case {
  JobScenario s;
  jobs::Regeneration kind;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.s.name; }

std::function<void(const test::JobPlatform&)> pipelinesAskedOnce(bool asked) {
  // Captures by value, since the check runs long after pipelinesAskedOnce has returned.
  return [asked](const test::JobPlatform& p) {
    // Comparing the whole list proves both the arguments and the number of calls. swBuild is 0
    // although the int environment has 1, so a regeneration in int still gets MRG and VSR to
    // choose from.
    const std::vector<json> once = {{{"gruppo", "G-KEEPUP"}, {"swBuild", "0"}, {"tenant", "T01"}}};
    EXPECT_EQ(p.grpc("PipelineList"), asked ? once : std::vector<json>{});
  };
}

class RegenerationTest : public ::testing::TestWithParam<Case> {};

TEST_P(RegenerationTest, AsksInOrderAndQueuesTheJob) {
  const Case& c = GetParam();
  setFlagMap({{"Canary", false}});
  const json body = test::runJobScenario(c.s, platformData(), [&](LoginRes s) {
    jobs::regenerate(std::move(s), c.kind);
  });
  setFlagMap({});
  // value() throws on a null json, so a run without a job body, such as Refused, has to stop here.
  if (body.is_null()) return;
  // A missing member reads as null and fails the comparison with its name, instead of throwing.
  // devopsEnviro stays int in the qa rows as well.
  for (const auto& [key, value] : kSessionMembers.items())
    EXPECT_EQ(body.value(key, json()), value) << c.s.name << " member " << key;
  for (const auto& key : kNeverSent) EXPECT_FALSE(body.contains(key)) << c.s.name << " has " << key;
}

using K = jobs::Regeneration;

// The keys follow the order of the questions, which differs by kind. Metadata and virtual service
// ask cluster, environment, pipeline and microservice; the configmap skips the pipeline and sends
// DEP. In int the configmap then asks for containers until the stop row is picked, and both it and
// the virtual service ask about publishing the design; in qa these questions do not come. The last
// key confirms. A key too many or too few would shift the answers after it.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, RegenerationTest,
    ::testing::Values(
        Case{{"MetadataIntoABuildingInt",
              pick(0) + pick(kInt) + pick(kMetadata) + pick(kOwnGroup) + yes,
              {{"istanza", "alpha-int-keepup-mssettings"}, {"pipeCode", "MRG"},
               {"microservice", "msSettings"}, {"enviro", "int"}, {"team", "KEEPUP"},
               {"dominio", "ms-int.stage.alpha.example"}, {"doMetadataRegen", true}},
              {"sprintBranch", "docker", "doPublishAndDeploy", "doConfigMapRegen", "doVirtualServiceRegen"},
              "MRG MS msSettings " + kEmail + " STARTED",
              {"Choose a cluster", "Choose an Environment", "Choose a pipeline", "Choose a Microservice",
               "Are you sure to proceed [y/N]: y"},
              {"Do you want to publish the design?", "Choose a docker", "YOU WILL SEE THE PROMOTED"},
              pipelinesAskedOnce(true)},
         K::Metadata},
        Case{{"ConfigMapIntStopRowFirst",
              pick(0) + pick(kInt) + pick(kOwnGroup) + pick(kStop) + no + yes,
              {{"pipeCode", "DEP"}, {"sprintBranch", "KEEPUP-sprint-12"}, {"doConfigMapRegen", true},
               {"istanza", "alpha-int-keepup-mssettings"}},
              {"docker", "doPublishAndDeploy", "doMetadataRegen"},
              "DEP MS msSettings " + kEmail + " STARTED",
              {"Choose a Microservice", "Choose a docker",
               "\nYou are going to regenerate the configmap to msSettings on cluster ALPHA\n"
               "Do you want to publish the design? [y/N]: n",
               "Are you sure to proceed [y/N]: y"},
              {"There are no containers chosen", "Choose a pipeline"},
              pipelinesAskedOnce(false)},
         K::ConfigMap},
        Case{{"ConfigMapIntWithAContainerAndTheDesign",
              pick(0) + pick(kInt) + pick(kOwnGroup) + pick(kApi) + pick(kStop) + yes + yes,
              {{"docker", {{{"nome", "ms-settings-api"}, {"gitRepo", "repo/ms-settings-api"}, {"doBuild", true}}}},
               {"doPublishAndDeploy", true}, {"doConfigMapRegen", true}},
              {},
              "DEP MS msSettings " + kEmail + " STARTED",
              {"Do you want to publish the design? [y/N]: y"},
              {}},
         K::ConfigMap},
        Case{{"ConfigMapQa",
              pick(0) + pick(kQa) + pick(kOwnGroup) + yes,
              {{"enviro", "qa"}, {"dominio", "ms-qa.stage.alpha.example"}, {"pipeCode", "DEP"},
               {"sprintBranch", "KEEPUP-sprint-12"}},
              {"docker", "doPublishAndDeploy"},
              "DEP MS msSettings " + kEmail + " STARTED",
              {"Choose a Microservice", "Are you sure to proceed"},
              {"Choose a docker", "Do you want to publish the design?"},
              [](const test::JobPlatform& p) { EXPECT_TRUE(p.grpc("DockerList").empty()); }},
         K::ConfigMap},
        Case{{"VirtualServiceIntDesignAnsweredYes",
              pick(0) + pick(kInt) + pick(kRoutes) + pick(kOwnGroup) + yes + yes,
              {{"pipeCode", "VSR"}, {"doPublishAndDeploy", true}, {"doVirtualServiceRegen", true}},
              {"sprintBranch", "docker", "doMetadataRegen"},
              "VSR MS msSettings " + kEmail + " STARTED",
              {"Choose a pipeline", "Choose a Microservice",
               "\nYou are going to regenerate the virtual service for msSettings on cluster ALPHA\n"
               "Do you want to publish the design? [y/N]: y",
               "Are you sure to proceed [y/N]: y"},
              {"Choose a docker"},
              pipelinesAskedOnce(true)},
         K::VirtualService},
        Case{{"MetadataOfAnotherGroup",
              pick(0) + pick(kQa) + pick(kMetadata) + pick(kOtherGroup) + yes,
              {{"team", "OTHERTEAM"}, {"istanza", "alpha-qa-otherteam-msorders"}},
              {"sprintBranch"},
              "MRG MS msOrders " + kEmail + " STARTED",
              {},
              {},
              [](const test::JobPlatform& p) {
                // The microservice belongs to another group, so its team is looked up with that
                // group, exactly once. The reply also carries the branch OTHER-sprint-7, which
                // must not turn up in the body as sprintBranch.
                EXPECT_EQ(p.grpc("CurrentSprintBranch"),
                          (std::vector<json>{{{"gruppo", "G-OTHER"}, {"token", "sess-token"}}}));
              }},
         K::Metadata},
        Case{{"VirtualServiceOfAnotherGroup",
              pick(0) + pick(kQa) + pick(kRoutes) + pick(kOtherGroup) + yes,
              {{"team", "OTHERTEAM"}, {"istanza", "alpha-qa-otherteam-msorders"}},
              {"sprintBranch", "doPublishAndDeploy"},
              "VSR MS msOrders " + kEmail + " STARTED",
              {},
              {"Do you want to publish the design?"}},
         K::VirtualService},
        Case{{"Refused",
              pick(0) + pick(kQa) + pick(kMetadata) + pick(kOwnGroup) + no,
              {},
              {},
              "",
              {"Are you sure to proceed [y/N]: n\n\nBye\n\n"},
              {}},
         K::Metadata}),
    [](const auto& param) { return std::string(param.param.s.name); });

TEST(RegenerationCanary, TheFlagSendsTheHeaderButNoCanaryMember) {
  test::JobPlatform platform(platformData());
  setFlagMap({{"Canary", true}});
  // The key order of ConfigMapQa: cluster, qa, msSettings, confirm. Choosing qa avoids the
  // container and design questions.
  test::ConsoleCapture console(pick(0) + pick(kQa) + pick(kOwnGroup) + yes);
  const auto status = test::exitStatusOf([] { ConfigMapRegen(test::jobSession(), false); });
  // Cleared before the ASSERT below, which may leave the test early.
  setFlagMap({});
  EXPECT_EQ(status, std::optional<int>(0));
  const auto jobs = platform.rest("/api/v4/devops/setJob");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(test::JobPlatform::header(jobs[0], "Canary-Mode"), "on");
  // The simulator keeps the body as a string, so it is parsed before looking for the member.
  EXPECT_FALSE(json::parse(jobs[0]["body"].get<std::string>()).contains("canaryProduction"));
}

}  // namespace
