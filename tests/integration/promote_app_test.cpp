// Promote app in-process against the platform simulator: the app list, the
// design question in every stage, the job body received and the notice.
#include <gtest/gtest.h>

#include "jobs/promote.h"
#include "session/flag_map.h"
#include "support/job_scenario.h"

using namespace vorla;
using nlohmann::json;
using test::JobScenario;
using test::no;
using test::pick;
using test::yes;

namespace {

const std::string kEmail = "mario.rossi@vorla.it";
// The values are row indexes in the environment menu, so their order must follow the environments
// list in platformData: kQa is 1 because qa is the second row.
enum Stage { kInt, kQa, kProd };
enum App { kOwnApp, kOtherApp };
// Row 0 of the container menu ends the choice, so the first docker in the data, shop-ui, is row 1.
enum DockerRow { kStop, kApi };

// Several entries steer a scenario. Only int has swBuild 1, and it is the stage where containers
// are asked for. The refapp list holds the two apps, while msSettings sits under the star and must
// not appear in the app menu. The lock names cartApp in qa alone, so the same app in int raises no
// question. BETA, with profile 2, is the cluster that shows the master-only warning.
json platformData() {
  return json::parse(R"({
    "users": [{"login": "mario.rossi@vorla.it", "token": "sess-token"}],
    "clusters": [
      {"cluster": "ALPHA", "profile": 1, "dominioProd": "alpha.example", "dominioStage": "stage.alpha.example"},
      {"cluster": "BETA", "profile": 2, "dominioProd": "beta.example"}],
    "environments": {"*": [
      {"codiceEnv": "int", "swBuild": "1", "swProdStage": "0"},
      {"codiceEnv": "qa", "swBuild": "0", "swProdStage": "0"},
      {"codiceEnv": "prod", "swBuild": "0", "swProdStage": "1"}]},
    "microservices": {
      "refapp": [
        {"nome": "appshop", "microserv": "shopApp", "cluster": "ALPHA", "group": "G-KEEPUP"},
        {"nome": "appcart", "microserv": "cartApp", "cluster": "ALPHA", "group": "G-OTHER",
         "clusters": [{"cluster": "GAMMA"}, {"cluster": "DELTA"}]}],
      "*": [{"nome": "mssettings", "microserv": "msSettings", "cluster": "ALPHA", "group": "G-KEEPUP"}]},
    "dockers": {"*": [{"nome": "shop-ui", "gitRepo": "repo/shop-ui"}]},
    "sprintBranches": {"G-OTHER": {"currentSprintBranchMs": {"branch": "OTHER-sprint-7"}, "team": "OTHERTEAM"}},
    "pipelines": [{"swBuild": "0", "code": "PRM", "description": "Promote"}],
    "versionLists": {"*": [{"version": "21032302", "enviro": "qa"}]},
    "locks": {"ALPHA/qa/cartApp": "1"}
  })");
}

// Members a promote app never sends.
const std::vector<std::string> kNeverSent = {"namespace", "clusterSource", "migrateInt", "doMergeToMaster"};

class PromoteAppTest : public ::testing::TestWithParam<JobScenario> {};

TEST_P(PromoteAppTest, PromotesTheApp) {
  const JobScenario& s = GetParam();
  setFlagMap({{"Canary", false}});
  const json body = test::runJobScenario(s, platformData(), [](LoginRes l) {
    PromoteApp(std::move(l), false, false);
  });
  // The flag map outlives the test, so it is emptied before the early return and the checks;
  // otherwise Canary would leak into the next test.
  setFlagMap({});
  // A scenario that ends before the job is sent, such as the refused lock, has no body to look
  // into.
  if (body.is_null()) return;
  EXPECT_EQ(body.value("doRefapp", false), true) << s.name;
  EXPECT_EQ(body.value("canaryProduction", ""), "production") << s.name;
  for (const auto& key : kNeverSent) EXPECT_FALSE(body.contains(key)) << s.name << " has " << key;
}

std::string appLine(const std::string& app) {
  return "\nYou are going to promote the app " + app + " on cluster ALPHA\n";
}

// The keys answer the questions in the order they are asked, so a new question in the flow shifts
// the answers after it. In qa these are cluster, stage, app, version, design and final
// confirmation; prod puts a pipeline pick before the version. In int the first kStop is turned
// down because nothing is chosen yet, then kApi and kStop close the list. The texts after the
// notice must appear in that order, and those in the next list must not appear. The instance name
// is lower case throughout: ALPHA, qa, KEEPUP and shopApp give alpha-qa-keepup-shopapp.
INSTANTIATE_TEST_SUITE_P(
    Stages, PromoteAppTest,
    ::testing::Values(
        JobScenario{"QaPromotesABuildOfTheApp",
                    pick(0) + pick(kQa) + pick(kOwnApp) + pick(0) + no + yes,
                    {{"istanza", "alpha-qa-keepup-shopapp"}, {"pipeCode", "DEP"}, {"cluster", "ALPHA"},
                     {"microservice", "shopApp"}, {"versione", "21032302"}, {"enviro", "qa"},
                     {"sprintBranch", "KEEPUP-sprint-12"}, {"team", "KEEPUP"},
                     {"dominio", "ms-qa.stage.alpha.example"}, {"user", "mariorossivorlait"},
                     {"TelegramID", "-100123"}, {"typeGit", "bitbucket"}, {"devopsEnviro", "int"}},
                    {"doPublishAndDeploy", "docker"},
                    "DEP MS shopApp () " + kEmail + " STARTED",
                    {"Microservice:   shopApp", "Select Microservice (POD) Version",
                     appLine("shopApp") + "Do you need to publish the design? [y/N]: n",
                     "Are you sure to proceed [y/N]: y"},
                    {"msSettings"},
                    [](const test::JobPlatform& p) {
                      const auto micro = p.grpc("MicroserviceList");
                      // A failed ASSERT leaves only this lambda, not the test around it; it is
                      // here to protect the index below.
                      ASSERT_EQ(micro.size(), 1u);
                      EXPECT_EQ(micro[0].value("swRefapp", false), true);
                      EXPECT_EQ(micro[0].value("swAction", ""), "deploy");
                      const auto versions = p.rest("/api/v4/devops/promoteVersionList");
                      ASSERT_EQ(versions.size(), 1u);
                      // The version lookup names the instance differently from the job: the
                      // cluster keeps its capitals and the last part is nome, appshop, where the
                      // job body has the lower-cased microserv, shopapp.
                      EXPECT_EQ(json::parse(versions[0]["body"].get<std::string>())["Istanza"],
                                "ALPHA-qa-keepup-appshop");
                    }},
        JobScenario{"IntOfAnotherGroupWithFurtherClusters",
                    pick(0) + pick(kInt) + pick(kOtherApp) + pick(kStop) + pick(kApi) + pick(kStop) +
                        yes + yes,
                    {{"istanza", "alpha-int-otherteam-cartapp"}, {"pipeCode", "BDEP"},
                     {"team", "OTHERTEAM"}, {"sprintBranch", "OTHER-sprint-7"},
                     {"doPublishAndDeploy", true},
                     {"docker", {{{"nome", "shop-ui"}, {"gitRepo", "repo/shop-ui"}, {"doBuild", true}}}}},
                    {"versione"},
                    "BDEP MS cartApp (shop-ui ) " + kEmail + " STARTED",
                    {"There are no containers chosen",
                     appLine("cartApp") + "Do you need to publish the design? [y/N]: y"},
                    {" * GAMMA", "Below the list of the clusters", "You are going to build and deploy"}},
        JobScenario{"ProdAsksThePipeline",
                    pick(0) + pick(kProd) + pick(kOwnApp) + pick(0) + pick(0) + no + yes,
                    {{"pipeCode", "PRM"}, {"versione", "21032302"}, {"dominio", "alpha.example"}},
                    {"doPublishAndDeploy"},
                    "PRM MS shopApp () " + kEmail + " STARTED",
                    {"Choose a pipeline", "Select Microservice (POD) Version",
                     appLine("shopApp") + "Do you need to publish the design? [y/N]: n"},
                    {}},
        JobScenario{"LockedStageRefused",
                    pick(0) + pick(kQa) + pick(kOtherApp) + no,
                    {},
                    {},
                    "",
                    {"This environment is LOCKED, do you want to proceed anyway [y/N]: n\n\nBye\n\n"},
                    {"You are going to promote the app"}},
        JobScenario{"MasterOnlyClusterWarns",
                    pick(1) + pick(kQa) + pick(kOwnApp) + pick(0) + no + yes,
                    {{"cluster", "BETA"}, {"istanza", "beta-qa-keepup-shopapp"}},
                    {},
                    "DEP MS shopApp () " + kEmail + " STARTED",
                    {"YOU WILL SEE THE PROMOTED TO MASTER BUILD ONLY", "Choose an Environment",
                     "\nYou are going to promote the app shopApp on cluster ALPHA\n"},
                    {}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
