// Promote and hotfix run in-process with scripted answers against the platform
// simulator: the job body received, the chat
// notice, the version lookup, the devops requests and what the user saw.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "jobs/promote.h"
#include "session/flag_map.h"
#include "support/console_capture.h"
#include "support/job_platform.h"
#include "support/job_scenario.h"

using namespace vorla;
using nlohmann::json;
using test::JobPlatform;
using test::expectInOrder;
using test::jobSession;
using test::no;
using test::pick;
using test::yes;

namespace {

// Environment rows: int, qa, uat, prod, demo.
enum Stage { kInt, kQa, kUat, kProd, kDemo };
// Microservice rows: one of the user's group, one of another group with further clusters.
enum Micro { kOwnGroup, kOtherGroup };
// Docker rows after the stop row.
enum DockerRow { kStop, kApi, kDb };

// What the simulator serves: two clusters, five stages, a microservice of the
// user's group and one of another group with further clusters, two dockers,
// one tag, the other group's sprint, and pipelines for promoting and building.
json platformData() {
  // The rows decide which path a scenario takes. Only int has swBuild 1, and promoting there
  // builds containers instead of picking a version. Stages with swProdStage 1 take the domain from
  // dominioProd, the others from dominioStage: uat gives ms-uat.alpha.example, qa gives
  // ms-qa.stage.alpha.example. BETA has no dominioStage, so its scenario uses a production stage.
  // Locks and version lists are left out here; the tests that need them add them.
  return json::parse(R"({
    "users": [{"login": "mario.rossi@vorla.it", "token": "sess-token"}],
    "clusters": [
      {"cluster": "ALPHA", "clusterDescr": "Alpha cluster", "profile": 1, "profileDescr": "standard",
       "dominioProd": "alpha.example", "dominioStage": "stage.alpha.example"},
      {"cluster": "BETA", "clusterDescr": "Beta cluster", "profile": 2, "dominioProd": "beta.example"}],
    "environments": {"*": [
      {"codiceEnv": "int", "descEnv": "Stage int", "swBuild": "1", "swProdStage": "0"},
      {"codiceEnv": "qa", "descEnv": "Stage qa", "swBuild": "0", "swProdStage": "0"},
      {"codiceEnv": "uat", "descEnv": "Stage uat", "swBuild": "0", "swProdStage": "1"},
      {"codiceEnv": "prod", "descEnv": "Stage prod", "swBuild": "0", "swProdStage": "1"},
      {"codiceEnv": "demo", "descEnv": "Stage demo", "swBuild": "0", "swProdStage": "1"}]},
    "microservices": {"*": [
      {"nome": "mssettings", "microserv": "msSettings", "cluster": "ALPHA", "group": "G-KEEPUP"},
      {"nome": "msorders", "microserv": "msOrders", "cluster": "ALPHA", "group": "G-OTHER",
       "clusters": [{"cluster": "GAMMA"}, {"cluster": "DELTA"}]}]},
    "dockers": {"*": [
      {"nome": "ms-settings-api", "gitRepo": "repo/ms-settings-api", "descrizione": "the ms-settings-api"},
      {"nome": "ms-settings-db", "gitRepo": "repo/ms-settings-db", "descrizione": "the ms-settings-db"}]},
    "tags": {"*": [{"name": "v1.2.0", "build": "21032302", "team": "KEEPUP", "sprint": "S12"}]},
    "sprintBranches": {"G-OTHER": {"currentSprintBranchMs": {"branch": "OTHER-sprint-7"}, "team": "OTHERTEAM"}},
    "pipelines": [
      {"swBuild": "0", "code": "PRM", "description": "Promote only"},
      {"swBuild": "0", "code": "BPRM", "description": "Build and promote"},
      {"swBuild": "1", "code": "HBLD", "description": "Hotfix build"}]
  })");
}

// One build, found by the version menu at row 0. The buildDetail value is itself JSON kept as a
// string, so its inner quotes need backslashes that survive the raw literal and are removed by the
// JSON parser.
const char* const kVersions =
    R"([{"version":"21032302","attivo":"1","tipo":"B","enviro":"qa","merged":"1","tag":"v1",)"
    R"("branch":"KEEPUP-sprint-12","buildDetail":"[{\"docker\":\"ms-settings-api\"}]"}])";

// The members every promote body carries from the session.
json sessionMembers() {
  return {{"user", "mariorossivorlait"}, {"email", "mario.rossi@vorla.it"},     {"tenant", "T01"},
          {"telegramKey", "4242:AbC"},   {"TelegramID", "-100123"},              {"coreApiVersion", "v2"},
          {"atlassianHost", "https://issues.example"}, {"typeGit", "bitbucket"}, {"clusterSource", "STAGE1"},
          {"devopsEnviro", "int"}};
}

// Builds the docker member expected in the body. JSON arrays compare by position, so the names
// must be given in the order in which the scenario picks them.
json dockers(std::initializer_list<const char*> names) {
  json list = json::array();
  for (const char* n : names)
    list.push_back({{"nome", n}, {"gitRepo", std::string("repo/") + n}, {"doBuild", true}});
  return list;
}

// Scenarios are filled by position, so a field added in the middle shifts the entries after it.
// New fields belong at the end, with a default, so that shorter entries keep compiling.
struct Scenario {
  // Also becomes the test's name in GoogleTest, so it must be unique and hold only letters, digits
  // or underscores.
  const char* name;
  std::string keys;
  json members;                    // body members that must have these values
  std::vector<std::string> absent; // body keys that must be missing
  std::string notice;
  std::vector<std::string> shown;  // console texts, in this order
  bool hotfix = false;
  // Three states. False puts the flag in the map and expects production with no Canary-Mode
  // header; true expects canary with the header set to on; an empty value leaves the flag out of
  // the map and expects canary in the body but still no header.
  std::optional<bool> canary = false;
  // Status 1 makes the run ask whether to go on, which takes one more answer in keys; 0 and 2
  // raise no question.
  json locks = json::object();      // "cluster/enviro/microservice": status
  std::string versionsBody = kVersions;
  // Extra checks of the devops requests.
  std::function<void(const JobPlatform&)> devopsCheck = nullptr;
  bool queued = true;  // false: ends before the job is sent
};

// GoogleTest finds this by argument-dependent lookup and prints the name on failure instead of the
// raw bytes of the struct.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

}  // namespace

class PromoteTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(PromoteTest, QueuesTheJobTheAnswersDescribe) {
  const Scenario& s = GetParam();
  json data = platformData();
  data["locks"] = s.locks;
  data["versionLists"] = {{"*", json::parse(s.versionsBody)}};
  JobPlatform platform(data, {}, "int");
  FlagMap flags;
  if (s.canary) flags["Canary"] = *s.canary;
  setFlagMap(flags);

  test::ConsoleCapture console(s.keys);
  const auto status = test::exitStatusOf([&] { Promote(jobSession(), false, s.hotfix); });
  const std::string out = test::stripAnsi(console.out());
  // The flag map is shared by the process. It is emptied before the first ASSERT, which could
  // leave the test early and hand the flags to the next one.
  setFlagMap({});

  EXPECT_EQ(status, std::optional<int>(0)) << s.name << "\n" << out << console.err();
  expectInOrder(out, s.shown, s.name);
  // Runs ahead of the early return below, so scenarios that never queue a job still have their
  // devops requests checked.
  if (s.devopsCheck) s.devopsCheck(platform);

  const auto jobs = platform.rest("/api/v4/devops/setJob");
  // Has to be an ASSERT: the lines below index jobs[0], which does not exist when no job arrived.
  ASSERT_EQ(jobs.size(), s.queued ? 1u : 0u) << s.name;
  if (!s.queued) return;
  const json body = json::parse(jobs[0]["body"].get<std::string>());
  // A missing member reads as null, so it shows up as a mismatch with the scenario's name instead
  // of an exception that ends the test.
  for (const auto& [key, value] : s.members.items())
    EXPECT_EQ(body.value(key, json()), value) << s.name << " member " << key;
  // Kept in a named variable because items() only refers to its object; iterating over the items
  // of a temporary would leave the loop with a dangling reference.
  const json fromSession = sessionMembers();
  for (const auto& [key, value] : fromSession.items())
    EXPECT_EQ(body.value(key, json()), value) << s.name << " member " << key;
  for (const auto& key : s.absent) EXPECT_FALSE(body.contains(key)) << s.name << " has " << key;
  // An empty optional equals neither false nor true, so the case without a flag expects canary
  // here and no header in the next check.
  EXPECT_EQ(body.value("canaryProduction", ""), s.canary == false ? "production" : "canary");
  EXPECT_EQ(JobPlatform::header(jobs[0], "Canary-Mode"), s.canary == true ? "on" : "") << s.name;

  const auto chat = platform.chat();
  ASSERT_EQ(chat.size(), 1u) << s.name;
  EXPECT_EQ(chat[0]["path"], "/bot4242:AbC/sendMessage") << s.name;
  EXPECT_EQ(chat[0]["query"], (json{{"chat_id", "-100123"}, {"text", s.notice}})) << s.name;
  EXPECT_NE(out.find("The job has been loaded successfully"), std::string::npos) << s.name;
}

namespace {

const std::string kEmail = "mario.rossi@vorla.it";

// Expects exactly one pipeline request, for the user's group, with the given swBuild. That value
// decides the menu: 0 leaves PRM and BPRM, so pick(1) is BPRM, while 1 leaves HBLD alone at row 0.
// The lambda copies the string because it runs long after this function has returned.
std::function<void(const JobPlatform&)> pipelineAskedWith(std::string swBuild) {
  return [swBuild](const JobPlatform& p) {
    EXPECT_EQ(p.grpc("PipelineList"),
              (std::vector<json>{{{"gruppo", "G-KEEPUP"}, {"swBuild", swBuild}, {"tenant", "T01"}}}));
  };
}

json lock(const std::string& where, const std::string& status) { return {{where, status}}; }

}  // namespace

// The keys must match the questions one by one. IntBuildsTheChosenContainers picks cluster, stage
// and microservice, then kStop, which is turned down because nothing is chosen yet, kApi, kApi
// again, which is reported as already chosen, kDb, and kStop to finish; the two yes answers are
// for the design and the final confirmation. In the notice a space follows each container name,
// giving (ms-settings-api ms-settings-db ), and a plain promotion shows empty parentheses. Demo
// has no pipeline code, so its notice starts with a space.
INSTANTIATE_TEST_SUITE_P(
    Stages, PromoteTest,
    ::testing::Values(
        Scenario{"QaPromotesABuild",
                 pick(0) + pick(kQa) + pick(kOwnGroup) + pick(0) + yes,
                 {{"istanza", "alpha-qa-keepup-mssettings"}, {"namespace", "qa-keepup"},
                  {"pipeCode", "DEP"}, {"cluster", "ALPHA"}, {"microservice", "msSettings"},
                  {"enviro", "qa"}, {"sprintBranch", "KEEPUP-sprint-12"}, {"team", "KEEPUP"},
                  {"versione", "21032302"}, {"dominio", "ms-qa.stage.alpha.example"}},
                 {"docker", "doPublishAndDeploy", "migrateInt", "atlassianToken", "JobID"},
                 "DEP MS msSettings () " + kEmail + " STARTED",
                 {"Choose a cluster", "ClusterDescr:   Alpha cluster", "Environment:   Stage qa",
                  "Microservice:   msSettings", "Select Microservice (POD) Version",
                  "Version:   21032302", "Are you sure to proceed [y/N]: y"},
                 false, false, lock("ALPHA/qa/msSettings", "0"), kVersions,
                 [](const JobPlatform& p) {
                   // Promoting an existing build needs no containers, and a microservice of the
                   // user's own group takes team and sprint branch from the session, so neither
                   // list is requested.
                   EXPECT_TRUE(p.grpc("DockerList").empty());
                   EXPECT_TRUE(p.grpc("CurrentSprintBranch").empty());
                   // The lock is looked up once, by cluster, stage and microserv name, the same
                   // three parts that form the key in the locks data.
                   EXPECT_EQ(p.grpc("EnvironmentStatus"),
                             (std::vector<json>{{{"cluster", "ALPHA"}, {"enviro", "qa"},
                                                {"microservice", "msSettings"}, {"tenant", "T01"}}}));
                 }},
        Scenario{"IntBuildsTheChosenContainers",
                 pick(0) + pick(kInt) + pick(kOwnGroup) + pick(kStop) + pick(kApi) + pick(kApi) +
                     pick(kDb) + pick(kStop) + yes + yes,
                 {{"pipeCode", "BDEP"}, {"enviro", "int"}, {"namespace", "int-keepup"},
                  {"docker", dockers({"ms-settings-api", "ms-settings-db"})},
                  {"doPublishAndDeploy", true}, {"dominio", "ms-int.stage.alpha.example"}},
                 {"versione", "migrateInt"},
                 "BDEP MS msSettings (ms-settings-api ms-settings-db ) " + kEmail + " STARTED",
                 {"There are no containers chosen", "Item already choosed",
                  "\nYou are going to build and deploy msSettings on cluster ALPHA\n",
                  "Do you need to publish the design? [y/N]: y", "Are you sure to proceed"}},
        Scenario{"IntOfAnotherGroupMigratesToFurtherClusters",
                 pick(0) + pick(kInt) + pick(kOtherGroup) + pick(kDb) + pick(kStop) + no + yes,
                 {{"istanza", "alpha-int-otherteam-msorders"}, {"namespace", "int-otherteam"},
                  {"team", "OTHERTEAM"}, {"sprintBranch", "OTHER-sprint-7"}, {"migrateInt", true},
                  {"docker", dockers({"ms-settings-db"})}},
                 {"doPublishAndDeploy", "versione"},
                 "BDEP MS msOrders (ms-settings-db ) " + kEmail + " STARTED",
                 {"\nYou are going to build and deploy msOrders on cluster ALPHA\n"
                  "Below the list of the clusters where i will eventually migrate the same build "
                  "automatically\n * GAMMA\n * DELTA\n\n"
                  "\nYou are going to build and deploy msOrders on cluster ALPHA\n",
                  "Do you need to publish the design? [y/N]: n"},
                 false, false, json::object(), kVersions,
                 [](const JobPlatform& p) {
                   // A microservice of another group costs one extra lookup. Its reply supplies
                   // OTHERTEAM and OTHER-sprint-7, which replace the session's values in the body
                   // and reach the instance, alpha-int-otherteam-msorders, and the namespace,
                   // int-otherteam.
                   EXPECT_EQ(p.grpc("CurrentSprintBranch"),
                             (std::vector<json>{{{"gruppo", "G-OTHER"}, {"token", "sess-token"}}}));
                 }},
        Scenario{"QaOfAnotherGroupListsThatTeamsBuilds",
                 pick(0) + pick(kQa) + pick(kOtherGroup) + pick(0) + yes,
                 {{"istanza", "alpha-qa-otherteam-msorders"}, {"namespace", "qa-otherteam"},
                  {"team", "OTHERTEAM"}, {"sprintBranch", "OTHER-sprint-7"}},
                 {"migrateInt"},
                 "DEP MS msOrders () " + kEmail + " STARTED",
                 {"Select Microservice (POD) Version"}},
        Scenario{"UatAsksThePipeline",
                 pick(0) + pick(kUat) + pick(kOwnGroup) + pick(1) + pick(0) + yes,
                 {{"pipeCode", "BPRM"}, {"versione", "21032302"}, {"dominio", "ms-uat.alpha.example"}},
                 {"docker"},
                 "BPRM MS msSettings () " + kEmail + " STARTED",
                 {"Choose a pipeline", "Description:   Build and promote", "Version:   21032302"},
                 false, false, json::object(), kVersions, pipelineAskedWith("0")},
        Scenario{"HotfixIntoUatAsksThePipelineOfBuilds",
                 pick(0) + pick(kUat) + pick(kOwnGroup) + pick(kApi) + pick(kStop) + pick(0) +
                     pick(0) + yes,
                 {{"pipeCode", "HBLD"}, {"sprintBranch", "KEEPUP-21032302-bld-HOTFIX"},
                  {"docker", dockers({"ms-settings-api"})}},
                 {"versione"},
                 "HBLD MS msSettings (ms-settings-api ) " + kEmail + " STARTED",
                 {"Choose a docker", "Choose a pipeline", "Choose a Tag", "Name:   v1.2.0"},
                 true, false, json::object(), kVersions, pipelineAskedWith("1")},
        Scenario{"HotfixIntoQaBuildsFromTheTagsBranch",
                 pick(0) + pick(kQa) + pick(kOwnGroup) + pick(kApi) + pick(kStop) + pick(0) + yes,
                 {{"pipeCode", "DEP"}, {"sprintBranch", "KEEPUP-21032302-bld-HOTFIX"},
                  {"docker", dockers({"ms-settings-api"})}},
                 {"versione", "doPublishAndDeploy"},
                 "DEP MS msSettings (ms-settings-api ) " + kEmail + " STARTED",
                 {"Choose a docker", "Choose a Tag", "Name:   v1.2.0"},
                 true, false, json::object(), kVersions,
                 [](const JobPlatform& p) {
                   // A hotfix starts from a tag of the chosen container. The build of that tag,
                   // 21032302, becomes the middle of the branch name KEEPUP-21032302-bld-HOTFIX,
                   // so the sprint branch of the session is not used.
                   EXPECT_EQ(p.grpc("TagListDocker"),
                             (std::vector<json>{{{"docker", "ms-settings-api"}, {"tenant", "T01"}}}));
                   // The hotfix builds anew, so no version list is fetched, and versione must be
                   // absent from the body.
                   EXPECT_TRUE(p.rest("/api/v4/devops/promoteVersionList").empty());
                 }},
        Scenario{"DemoOnAMasterOnlyClusterHasNoPipelineCode",
                 pick(1) + pick(kDemo) + pick(kOwnGroup) + pick(0) + yes,
                 {{"cluster", "BETA"}, {"enviro", "demo"}, {"dominio", "ms-demo.beta.example"}},
                 {"pipeCode"},
                 " MS msSettings () " + kEmail + " STARTED",
                 {"ClusterDescr:   Beta cluster",
                  "\n   !!! Warning " + std::string(40, '*') +
                      "\n\n   YOU WILL SEE THE PROMOTED TO MASTER BUILD ONLY\n\n   " +
                      std::string(48, '*') + " !!!\n\n",
                  "Choose an Environment"},
                 false, false, lock("BETA/demo/msSettings", "2")},
        Scenario{"LockedStageGoesOnWhenConfirmed",
                 pick(0) + pick(kQa) + pick(kOwnGroup) + yes + pick(0) + yes,
                 {{"pipeCode", "DEP"}},
                 {},
                 "DEP MS msSettings () " + kEmail + " STARTED",
                 {"This environment is LOCKED, do you want to proceed anyway [y/N]: y",
                  "Select Microservice (POD) Version"},
                 false, true, lock("ALPHA/qa/msSettings", "1")},
        Scenario{"CanaryWithoutFlagMapEntry",
                 pick(0) + pick(kQa) + pick(kOwnGroup) + pick(0) + yes,
                 {{"pipeCode", "DEP"}},
                 {},
                 "DEP MS msSettings () " + kEmail + " STARTED",
                 {},
                 false, std::nullopt},
        Scenario{"LockedStageRefusedEndsBeforeTheContainers",
                 pick(0) + pick(kInt) + pick(kOwnGroup) + no,
                 {}, {}, "",
                 {"This environment is LOCKED, do you want to proceed anyway [y/N]: n\n\nBye\n\n"},
                 false, false, lock("ALPHA/int/msSettings", "1"), kVersions,
                 [](const JobPlatform& p) { EXPECT_TRUE(p.grpc("DockerList").empty()); },
                 false},
        Scenario{"ProdWithoutVersionsSaysBye",
                 pick(0) + pick(kProd) + pick(kOwnGroup) + pick(0),
                 {}, {}, "",
                 {"Choose a pipeline", "\nThere are no Versions in QA merged in Master\n\nBye\n\n"},
                 false, false, json::object(), "[]", nullptr, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PromoteNotice, RefusedNoticeStillEndsWithTheJobQueued) {
  json data = platformData();
  data["versionLists"] = {{"*", json::parse(kVersions)}};
  // The chat service answers 400, and the text nested in its reply is what the user is expected to
  // see under the error heading.
  data["chat"] = json::parse(R"({"status": 400, "reply": {"ok": false, "result": {"text": "chat not found"}}})");
  JobPlatform platform(data);
  setFlagMap({{"Canary", false}});
  test::ConsoleCapture console(pick(0) + pick(kQa) + pick(kOwnGroup) + pick(0) + yes);
  const auto status = test::exitStatusOf([] { Promote(jobSession(), false, false); });
  setFlagMap({});
  EXPECT_EQ(status, std::optional<int>(0));
  const std::string out = test::stripAnsi(console.out());
  // The marker is 9 characters long, newline included, so this compares everything printed after
  // the confirmation. An exact match also proves that the usual success line is not printed when
  // the notice fails.
  EXPECT_EQ(out.substr(out.find("[y/N]: y\n") + 9), "\nTelegram error\nchat not found\n");
  // The job is accepted even though the notice is refused, which is why the exit status above
  // stays 0.
  EXPECT_EQ(platform.rest("/api/v4/devops/setJob").size(), 1u);
  EXPECT_EQ(platform.chat().size(), 1u);
}

TEST(PromoteContainers, EndedInputStopsTheContainerLoopInsteadOfAskingForever) {
  JobPlatform platform(platformData());
  test::ConsoleCapture console(pick(0) + pick(kInt) + pick(kOwnGroup));  // then the input ends
  const auto status = test::exitStatusOf([] { Promote(jobSession(), false, false); });
  // Running out of input counts as a failure, unlike a refused lock or an empty version list,
  // which say Bye and exit with 0.
  EXPECT_EQ(status, std::optional<int>(1));
  const std::string out = test::stripAnsi(console.out());
  EXPECT_NE(out.find("No container was chosen: give --container to go on\n"), std::string::npos) << out;
  // A single docker request shows that the list was not fetched again after the input had ended.
  EXPECT_EQ(platform.grpc("DockerList").size(), 1u);
  EXPECT_TRUE(platform.rest("/api/v4/devops/setJob").empty());
}
