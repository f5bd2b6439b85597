// Promote and hotfix run in-process with scripted answers against the fake
// devops server and a loopback REST API: the job body received, the chat
// notice, the version lookup, the devops requests and what the user saw.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "jobs/promote.h"
#include "session/flag_map.h"
#include "support/console_capture.h"
#include "support/job_platform.h"

using namespace vorla;
using nlohmann::json;
using test::FakeDevops;
using test::JobPlatform;

namespace {

// List answers: move down n rows, then Enter. Prompt answers end with Enter.
std::string pick(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "\x1b[B";
  return keys + "\r";
}
const std::string yes = "y\r";
const std::string no = "n\r";

// Environment rows: int, qa, uat, prod, demo.
enum Stage { kInt, kQa, kUat, kProd, kDemo };
// Microservice rows: one of the user's group, one of another group with further clusters.
enum Micro { kOwnGroup, kOtherGroup };
// Docker rows after the stop row.
enum DockerRow { kStop, kApi, kDb };

LoginRes sampleSession() {
  LoginRes s;
  s.Token = "sess-token";
  s.Login = "mario.rossi@vorla.it";
  s.Email = "mario.rossi@vorla.it";
  s.Team = "KEEPUP";
  s.Stage = "STAGE1";
  s.Gruppo = "G-KEEPUP";
  s.CurrentSprintBranchMs.CurrentBranch = "KEEPUP-sprint-12";
  s.Tenants = {{"T01", "1", "First tenant"}};
  s.TelegramKey = "4242:AbC";
  s.TelegramID = "-100123";
  s.CoreApiVersion = "v2";
  s.AtlassianHost = "https://issues.example";
  s.TypeGit = "bitbucket";
  return s;
}

void fillDevops(FakeDevops& d) {
  auto* alpha = d.clusters.add_clusters();
  alpha->set_cluster("ALPHA");
  alpha->set_clusterdescr("Alpha cluster");
  alpha->set_profile(1);
  alpha->set_profiledescr("standard");
  alpha->set_dominioprod("alpha.example");
  alpha->set_dominiostage("stage.alpha.example");
  auto* beta = d.clusters.add_clusters();
  beta->set_cluster("BETA");
  beta->set_clusterdescr("Beta cluster");
  beta->set_profile(2);
  beta->set_dominioprod("beta.example");
  const char* stages[][3] = {{"int", "1", "0"}, {"qa", "0", "0"}, {"uat", "0", "1"},
                             {"prod", "0", "1"}, {"demo", "0", "1"}};
  for (const auto& s : stages) {
    auto* e = d.environs.add_environlists();
    e->set_codiceenv(s[0]);
    e->set_descenv(std::string("Stage ") + s[0]);
    e->set_swbuild(s[1]);
    e->set_swprodstage(s[2]);
  }
  auto* own = d.micros.add_microservices();
  own->set_nome("mssettings");
  own->set_microserv("msSettings");
  own->set_cluster("ALPHA");
  own->set_group("G-KEEPUP");
  auto* other = d.micros.add_microservices();
  other->set_nome("msorders");
  other->set_microserv("msOrders");
  other->set_cluster("ALPHA");
  other->set_group("G-OTHER");
  other->add_clusters()->set_cluster("GAMMA");
  other->add_clusters()->set_cluster("DELTA");
  for (const char* name : {"ms-settings-api", "ms-settings-db"}) {
    auto* docker = d.dockers.add_dockers();
    docker->set_nome(name);
    docker->set_gitrepo(std::string("repo/") + name);
    docker->set_descrizione(std::string("the ") + name);
  }
  auto* tag = d.tags.add_taglistdetails();
  tag->set_name("v1.2.0");
  tag->set_build("21032302");
  tag->set_team("KEEPUP");
  tag->set_sprint("S12");
  d.sprint.mutable_currentsprintbranchms()->set_branch("OTHER-sprint-7");
  d.sprint.set_team("OTHERTEAM");
  auto* p1 = d.pipelines.add_pipelines();
  p1->set_code("PRM");
  p1->set_description("Promote only");
  auto* p2 = d.pipelines.add_pipelines();
  p2->set_code("BPRM");
  p2->set_description("Build and promote");
}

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

json dockers(std::initializer_list<const char*> names) {
  json list = json::array();
  for (const char* n : names)
    list.push_back({{"nome", n}, {"gitRepo", std::string("repo/") + n}, {"doBuild", true}});
  return list;
}

struct Scenario {
  const char* name;
  std::string keys;
  json members;                    // body members that must have these values
  std::vector<std::string> absent; // body keys that must be missing
  std::string notice;
  std::vector<std::string> shown;  // console texts, in this order
  bool hotfix = false;
  std::optional<bool> canary = false;
  std::string statusLog = "0";
  std::string versionsBody = kVersions;
  // Extra checks of the devops requests.
  std::function<void(const FakeDevops&)> devopsCheck = nullptr;
  bool queued = true;  // false: ends before the job is sent
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

void expectInOrder(const std::string& text, const std::vector<std::string>& parts, const char* name) {
  size_t at = 0;
  for (const auto& part : parts) {
    const size_t found = text.find(part, at);
    ASSERT_NE(found, std::string::npos) << name << ": missing or out of order: [" << part << "] in\n"
                                        << text;
    at = found + part.size();
  }
}

}  // namespace

class PromoteTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(PromoteTest, QueuesTheJobTheAnswersDescribe) {
  const Scenario& s = GetParam();
  JobPlatform platform;
  fillDevops(platform.devops);
  platform.devops.statusLog = s.statusLog;
  platform.versions.body = s.versionsBody;
  platform.start("int");
  FlagMap flags;
  if (s.canary) flags["Canary"] = *s.canary;
  setFlagMap(flags);

  test::ConsoleCapture console(s.keys);
  const auto status = test::exitStatusOf([&] { Promote(sampleSession(), false, s.hotfix); });
  const std::string out = test::stripAnsi(console.out());
  setFlagMap({});

  EXPECT_EQ(status, std::optional<int>(0)) << s.name << "\n" << out << console.err();
  expectInOrder(out, s.shown, s.name);
  if (s.devopsCheck) s.devopsCheck(platform.devops);

  const auto jobs = platform.restRequests("/api/v4/devops/setJob");
  ASSERT_EQ(jobs.size(), s.queued ? 1u : 0u) << s.name;
  if (!s.queued) return;
  const json body = json::parse(jobs[0].body);
  for (const auto& [key, value] : s.members.items())
    EXPECT_EQ(body.value(key, json()), value) << s.name << " member " << key;
  const json fromSession = sessionMembers();
  for (const auto& [key, value] : fromSession.items())
    EXPECT_EQ(body.value(key, json()), value) << s.name << " member " << key;
  for (const auto& key : s.absent) EXPECT_FALSE(body.contains(key)) << s.name << " has " << key;
  EXPECT_EQ(body.value("canaryProduction", ""), s.canary == false ? "production" : "canary");
  EXPECT_EQ(jobs[0].hasHeaderIgnoringCase("Canary-Mode"), s.canary == true) << s.name;

  const auto chat = platform.chatRequests();
  ASSERT_EQ(chat.size(), 1u) << s.name;
  EXPECT_EQ(chat[0].target.find("chat_id=-100123&text="), chat[0].path.size() + 1) << s.name;
  std::string sent = chat[0].target.substr(chat[0].target.find("text=") + 5);
  std::string decoded;
  for (size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] == '+') decoded += ' ';
    else if (sent[i] == '%') { decoded += static_cast<char>(std::stoi(sent.substr(i + 1, 2), nullptr, 16)); i += 2; }
    else decoded += sent[i];
  }
  EXPECT_EQ(decoded, s.notice) << s.name;
  EXPECT_NE(out.find("The job has been loaded successfully"), std::string::npos) << s.name;
}

namespace {

const std::string kEmail = "mario.rossi@vorla.it";

std::function<void(const FakeDevops&)> pipelineAskedWith(std::string swBuild) {
  return [swBuild](const FakeDevops& d) {
    const auto reqs = d.requestsOf<pb::PipelineListRequest>("PipelineList");
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].gruppo(), "G-KEEPUP");
    EXPECT_EQ(reqs[0].swbuild(), swBuild);
    EXPECT_EQ(reqs[0].tenant(), "T01");
    EXPECT_EQ(reqs[0].enviro(), "");
  };
}

}  // namespace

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
                 false, false, "0", kVersions,
                 [](const FakeDevops& d) {
                   EXPECT_TRUE(d.requestsOf<pb::getDockerListRequest>("DockerList").empty());
                   EXPECT_TRUE(d.requestsOf<pb::getCurrentSprintBranchRequest>("CurrentSprintBranch").empty());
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
                 false, false, "0", kVersions,
                 [](const FakeDevops& d) {
                   const auto reqs =
                       d.requestsOf<pb::getCurrentSprintBranchRequest>("CurrentSprintBranch");
                   ASSERT_EQ(reqs.size(), 1u);
                   EXPECT_EQ(reqs[0].gruppo(), "G-OTHER");
                   EXPECT_EQ(reqs[0].token(), "sess-token");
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
                 false, false, "0", kVersions, pipelineAskedWith("0")},
        Scenario{"HotfixIntoUatAsksThePipelineOfBuilds",
                 pick(0) + pick(kUat) + pick(kOwnGroup) + pick(kApi) + pick(kStop) + pick(0) +
                     pick(0) + yes,
                 {{"pipeCode", "PRM"}, {"sprintBranch", "KEEPUP-21032302-bld-HOTFIX"},
                  {"docker", dockers({"ms-settings-api"})}},
                 {"versione"},
                 "PRM MS msSettings (ms-settings-api ) " + kEmail + " STARTED",
                 {"Choose a docker", "Choose a pipeline", "Choose a Tag", "Name:   v1.2.0"},
                 true, false, "0", kVersions, pipelineAskedWith("1")},
        Scenario{"HotfixIntoQaBuildsFromTheTagsBranch",
                 pick(0) + pick(kQa) + pick(kOwnGroup) + pick(kApi) + pick(kStop) + pick(0) + yes,
                 {{"pipeCode", "DEP"}, {"sprintBranch", "KEEPUP-21032302-bld-HOTFIX"},
                  {"docker", dockers({"ms-settings-api"})}},
                 {"versione", "doPublishAndDeploy"},
                 "DEP MS msSettings (ms-settings-api ) " + kEmail + " STARTED",
                 {"Choose a docker", "Choose a Tag", "Name:   v1.2.0"},
                 true, false, "0", kVersions,
                 [](const FakeDevops& d) {
                   const auto reqs = d.requestsOf<pb::tagListDockerRequest>("TagListDocker");
                   ASSERT_EQ(reqs.size(), 1u);
                   EXPECT_EQ(reqs[0].docker(), "ms-settings-api");
                   EXPECT_EQ(reqs[0].tenant(), "T01");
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
                 false, false, "2"},
        Scenario{"LockedStageGoesOnWhenConfirmed",
                 pick(0) + pick(kQa) + pick(kOwnGroup) + yes + pick(0) + yes,
                 {{"pipeCode", "DEP"}},
                 {},
                 "DEP MS msSettings () " + kEmail + " STARTED",
                 {"This environment is LOCKED, do you want to proceed anyway [y/N]: y",
                  "Select Microservice (POD) Version"},
                 false, true, "1"},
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
                 false, false, "1", kVersions,
                 [](const FakeDevops& d) {
                   EXPECT_TRUE(d.requestsOf<pb::getDockerListRequest>("DockerList").empty());
                 },
                 false},
        Scenario{"ProdWithoutVersionsSaysBye",
                 pick(0) + pick(kProd) + pick(kOwnGroup) + pick(0),
                 {}, {}, "",
                 {"Choose a pipeline", "\nThere are no Versions in QA merged in Master\n\nBye\n\n"},
                 false, false, "0", "[]", nullptr, false}),
    [](const auto& param) { return std::string(param.param.name); });
