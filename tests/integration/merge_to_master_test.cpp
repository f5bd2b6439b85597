// Merge to master in-process against the platform simulator: the QA build
// shown, the job body received, the QA lookup and the notice.
#include <gtest/gtest.h>

#include "jobs/merge_to_master.h"
#include "support/job_scenario.h"

using namespace vorla;
using nlohmann::json;
using test::JobScenario;
using test::pick;
using test::yes;

namespace {

// The job body carries this address twice: unchanged as email, and without its punctuation as
// user.
const std::string kEmail = "mario.rossi@vorla.it";
// The values are row positions in the "*" list of platformData and are passed to pick, so the two
// must keep the same order.
enum Micro { kOwnGroup, kOtherGroup };

// A QA tag row: the tag text, the instance and the build version.
json qaRow(const std::string& tag, const std::string& istanza, const std::string& versione) {
  // The tag is a text that holds JSON of its own and is parsed separately from the reply. That
  // lets a case put broken or unexpected content there while the reply itself stays valid. No
  // expectation depends on gitRepo and docker.
  return {{"tag", tag}, {"istanza", istanza}, {"versione", versione}, {"gitRepo", "repo"}, {"docker", "d"}};
}

// The two containers have values of different lengths, so the printed table also shows the padding
// of its columns.
const char* const kSettingsTag =
    R"([{"docker":"settingsapi","versione":"1.10","tag":"v1.10.0"},{"docker":"ui","versione":"2","tag":"v2"}])";
// Readable but followed by another readable row, so its container must not show up in the output.
const char* const kOrdersTag = R"([{"docker":"orders-api","versione":"3.1","tag":"v3.1.0"}])";

// Only G-OTHER has a sprint branch entry, because the user's own group must not need one. The
// msOrders rows put an unreadable tag between two readable ones. The extra braces matter: with one
// pair less, a list holding a single object would become the object itself.
json platformData() {
  return {
      {"users", {{{"login", "mario.rossi@vorla.it"}, {"token", "sess-token"}}}},
      {"microservices",
       {{"*",
         {{{"nome", "mssettings"}, {"microserv", "msSettings"}, {"cluster", "ALPHA"}, {"group", "G-KEEPUP"}},
          {{"nome", "msorders"}, {"microserv", "msOrders"}, {"cluster", "BETA"}, {"group", "G-OTHER"}}}}}},
      {"sprintBranches",
       {{"G-OTHER", {{"currentSprintBranchMs", {{"branch", "OTHER-sprint-7"}}}, {"team", "OTHERTEAM"}}}}},
      {"tagQuality",
       {{"msSettings", {qaRow(kSettingsTag, "alpha-qa-keepup-mssettings", "21032302")}},
        {"msOrders",
         {qaRow(kOrdersTag, "beta-qa-otherteam-msorders", "21040101"),
          qaRow("not json", "second-istanza", "21040202"),
          qaRow(kSettingsTag, "third-istanza", "21040303")}}}}};
}

// Members a merge to master never sends.
const std::vector<std::string> kNeverSent = {
    "enviro",         "devopsEnviro",  "dominio",         "docker",      "typeGit",
    "coreApiVersion", "coreApiPort",   "coreAccessToken", "atlassianHost", "atlassianUser",
    "atlassianToken", "coreGkeProject", "coreGkeUrl",     "coreApiDominio", "canaryProduction",
    "namespace",      "versione",      "mergeToMasterTags", "doPublishAndDeploy"};

struct Case {
  JobScenario s;
  // Null keeps the rows of platformData. A value replaces the whole table, and its "*" key then
  // serves either microservice.
  json tagQuality = nullptr;  // replaces the QA rows of both microservices
};
// Makes GoogleTest name the scenario in a failure message instead of dumping bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.s.name; }

class MergeToMasterTest : public ::testing::TestWithParam<Case> {};

TEST_P(MergeToMasterTest, ShowsTheQaBuildAndQueuesTheMerge) {
  const Case& c = GetParam();
  json data = platformData();
  // The table is replaced and not merged, since leftover msSettings rows would stand beside the
  // "*" rows of the case.
  if (!c.tagQuality.is_null()) data["tagQuality"] = c.tagQuality;
  test::runJobScenario(c.s, data, [](LoginRes s) { MergeToMaster(std::move(s)); });
}

// Each column is as wide as its longest value plus one space: "ui" is padded to the 11 characters
// of "settingsapi", "2" to 4 and "v2" to 7, which leaves spaces at the line ends. The text stops
// before the microservice's name so that scenarios for different microservices can share it.
const std::string kSettingsTable =
    "Build Details:\n"
    "settingsapi 1.10 v1.10.0 \n"
    "ui          2    v2      \n"
    "\nI am going to promote the microservices: ";

// Version and instance come from the first row, while the table comes from the last row whose tag
// is a list of containers. In the third scenario "{}", "[1]" and a numeric versione are all valid
// JSON but each fails a different check, so the first row's list stays. If no row gives a list, or
// the lookup itself fails, the run ends with status 1 before the confirmation.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, MergeToMasterTest,
    ::testing::Values(
        Case{{"OwnGroup",
              pick(kOwnGroup) + yes,
              {{"pipeCode", "MTM"}, {"microservice", "msSettings"}, {"cluster", "ALPHA"},
               {"doMergeToMaster", true}, {"istanza", "alpha-qa-keepup-mssettings"},
               {"team", "KEEPUP"}, {"sprintBranch", "KEEPUP-sprint-12"},
               {"user", "mariorossivorlait"}, {"email", kEmail}, {"tenant", "T01"},
               {"TelegramID", "-100123"}, {"telegramKey", "4242:AbC"}, {"urlGit", "https://git.example"}},
              kNeverSent,
              "Merge to Master MS msSettings " + kEmail + " STARTED",
              {"Microservice:   msSettings\n\n\nThe Microservice is deployed in QA with the version: "
               "21032302\n\n",
               kSettingsTable + "msSettings. Are you sure? [y/N]: y"},
              {"Choose a cluster", "Choose an Environment"},
              [](const test::JobPlatform& p) {
                // Comparing with a list of one request also proves that the call was made once.
                EXPECT_EQ(p.grpc("MicroserviceList"),
                          (std::vector<json>{{{"token", "sess-token"}, {"swAction", "promoteToMasterMs"}}}));
                // The cluster is that of the chosen microservice, and monolith travels as the text
                // "0", not as a number.
                EXPECT_EQ(p.grpc("TagQuality"),
                          (std::vector<json>{{{"microservice", "msSettings"}, {"monolith", "0"},
                                              {"tenant", "T01"}, {"cluster", "ALPHA"}}}));
                // For the user's own group the team and branch come from the session, so the
                // server must not be asked.
                EXPECT_TRUE(p.grpc("CurrentSprintBranch").empty());
              }}},
        // Rows: orders (parses), no JSON, settings (parses): the last readable
        // row's containers, the first row's version and instance.
        Case{{"AnotherGroupWithTwoReadableRows",
              pick(kOtherGroup) + yes,
              {{"team", "OTHERTEAM"}, {"sprintBranch", "OTHER-sprint-7"}, {"cluster", "BETA"},
               {"istanza", "beta-qa-otherteam-msorders"}},
              kNeverSent,
              "Merge to Master MS msOrders " + kEmail + " STARTED",
              {"the QA tag could not be read: it is not JSON\n", "with the version: 21040101\n", kSettingsTable},
              {"orders-api"},
              [](const test::JobPlatform& p) {
                // For another group the branch and team have to be fetched, and the reply's
                // OTHERTEAM and OTHER-sprint-7 are what the job body above must contain.
                EXPECT_EQ(p.grpc("CurrentSprintBranch"),
                          (std::vector<json>{{{"gruppo", "G-OTHER"}, {"token", "sess-token"}}}));
              }}},
        // JSON that is not a list of containers is not read: the earlier list stays.
        Case{{"JsonThatIsNoContainerListKeepsTheEarlierList",
              pick(kOwnGroup) + yes,
              {{"istanza", "first"}},
              {},
              "Merge to Master MS msSettings " + kEmail + " STARTED",
              {"the QA tag is not a list of containers\n",
               "a container of the QA tag is not an object\n",
               "the QA tag member \"versione\" is not a text\n",
               "with the version: 1\n", kSettingsTable},
              {}},
             {{"*",
               {qaRow(kSettingsTag, "first", "1"), qaRow("{}", "second", "2"), qaRow("[1]", "third", "3"),
                qaRow(R"([{"docker":"x","versione":4}])", "fourth", "4")}}}},
        Case{{"EveryTagUnreadable",
              pick(kOwnGroup),
              {},
              {},
              "",
              {"the QA tag could not be read: it is not JSON", "\nthe QA tag is not a list of containers\n",
               "There is no QA version for msSettings\n\n\n"},
              {"Build Details:"},
              nullptr,
              1},
             {{"*", {qaRow("garbage", "first", "1"), qaRow("42", "second", "2")}}}},
        Case{{"FailingQaLookup",
              pick(kOwnGroup),
              {},
              {},
              "",
              {"qa store down\n", "qa store down\n", "There is no QA version for msSettings\n\n\n"},
              {"Build Details:"},
              nullptr,
              1,
              {"--fail-grpc", "TagQuality=14:qa store down"}}},
        Case{{"Refused",
              pick(kOwnGroup) + test::no,
              {},
              {},
              "",
              {"Are you sure? [y/N]: n\n\nBye\n\n"},
              {}}}),
    [](const auto& param) { return std::string(param.param.s.name); });

}  // namespace
