// Migrate in-process against the platform simulator: the market place lookup,
// the lists seen with the market place's token, the migration body received
// and the ways the lookup can fail.
#include <gtest/gtest.h>

#include "jobs/migrate.h"
#include "support/console_capture.h"
#include "support/env_override.h"
#include "support/job_scenario.h"
#include "util/sanitize.h"

using namespace vorla;
using nlohmann::json;
using test::JobScenario;
using test::pick;
using test::yes;

namespace {

const std::string kEmail = "mario.rossi@vorla.it";
// Used both to find the recorded requests and to tell the simulator which path should fail, so the
// two can't drift apart.
const std::string kLookup = "/api/v4/devops/getMarketPlaceClusterDetails";

// The microservice list depends on the token: the market place's token gives mssettings-alpha,
// while any other token gives msOwn. A lookup made with the session's token would therefore queue
// the wrong microservice and fail the body check. The team of G-MARKET ends up in the source
// instance name.
json platformData() {
  return json::parse(R"({
    "users": [{"login": "mario.rossi@vorla.it", "token": "sess-token"}],
    "marketPlace": {"cluster": "ALPHA", "customer": "Vorla", "profile": 1, "profileDescr": "market",
                    "tenant": "MKT", "clusterToken": "market-token", "clusterProjectID": "mkt-project"},
    "clusters": [{"cluster": "BETA", "customer": "Acme", "dominioProd": "beta.example"}],
    "microservices": {
      "token:market-token": [{"nome": "mssettings-alpha", "microserv": "msSettings", "cluster": "ALPHA",
                              "group": "G-MARKET"}],
      "*": [{"nome": "own", "microserv": "msOwn", "cluster": "BETA", "group": "G-KEEPUP"}]},
    "sprintBranches": {"G-MARKET": {"currentSprintBranchMs": {"branch": "KEEPUP-sprint-3"}, "team": "KEEPUP"}}
  })");
}

// The members in the order they must be written.
const std::vector<std::string> kMemberOrder = {
    "istanza",    "microservice",      "istanzaDst",      "tokenMarketPlace", "tokenDst",
    "versione",   "pipeCode",          "email",           "telegramID",       "telegramKey",
    "user",       "tenantMarketPlace", "tenantDst",       "doMigrate",        "clusterDst",
    "clusterDomainDst", "coreGkeProjectDst", "coreGkeUrlDst", "networkRegionDst", "teamDst",
    "namespaceDst", "customer",        "dominio"};

// Gives the session values that can be recognised in the job body as teamDst, clusterDomainDst and
// networkRegionDst. The team also appears in lower case inside istanzaDst.
void migrateAsDev(LoginRes s) {
  s.Team = "Dev";
  s.ClusterDomain = "dev.example";
  s.NetworkRegion = "europe-west1";
  Migrate(std::move(s), false, false);
}

// Follows one successful run through its requests and checks which token each one used. It returns
// void because the ASSERT macros leave the function with a plain return.
void marketListsAndLookup(const test::JobPlatform& p) {
  const auto lookups = p.rest(kLookup);
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(test::JobPlatform::header(lookups[0], "Accept"), "application/json");
  // The lookup comes before any market place token is known, and it must not carry the session's
  // identity either.
  EXPECT_EQ(test::JobPlatform::header(lookups[0], "Authorization"), "");
  EXPECT_EQ(test::JobPlatform::header(lookups[0], "User"), "");
  // The destination clusters are the user's own, so this list is fetched with the session's token.
  EXPECT_EQ(p.grpc("ClusterList"), (std::vector<json>{{{"token", "sess-token"}}}));
  // From here on the source side is read with the token from the lookup reply. The profile stays a
  // number, as it was in that reply.
  EXPECT_EQ(p.grpc("MicroserviceList"),
            (std::vector<json>{{{"token", "market-token"}, {"clusterNome", "ALPHA"},
                                {"clusterProfileDescr", "market"}, {"clusterProfile", 1},
                                {"swAction", "deploy"}}}));
  EXPECT_EQ(p.grpc("CurrentSprintBranch"),
            (std::vector<json>{{{"gruppo", "G-MARKET"}, {"token", "market-token"}}}));
  const auto jobs = p.rest("/api/v4/devops/setJob");
  ASSERT_EQ(jobs.size(), 1u);
  // The ordered type keeps the members as they were written. Plain json sorts its keys, and the
  // order check would then compare an alphabetical list.
  const auto body = nlohmann::ordered_json::parse(jobs[0]["body"].get<std::string>());
  std::vector<std::string> order;
  for (auto it = body.begin(); it != body.end(); ++it) order.push_back(it.key());
  // Equality also catches a member that is missing, added or written twice under another spelling.
  EXPECT_EQ(order, kMemberOrder);
}

class MigrateTest : public ::testing::TestWithParam<JobScenario> {};

TEST_P(MigrateTest, QueuesTheMigration) { test::runJobScenario(GetParam(), platformData(), migrateAsDev); }

// The instance names are put together from cluster, "prod", lower-case team and the microservice's
// nome: ALPHA, KEEPUP and mssettings-alpha give ALPHA-prod-keepup-mssettings-alpha. The
// destination uses BETA and Dev in the same way. Only the namespace varies between scenarios.
json exampleBody(const std::string& namespaceDst) {
  return {{"istanza", "ALPHA-prod-keepup-mssettings-alpha"},
          {"microservice", "msSettings"},
          {"istanzaDst", "BETA-prod-dev-mssettings-alpha"},
          {"tokenMarketPlace", "market-token"},
          {"tokenDst", "sess-token"},
          {"versione", ""},
          {"pipeCode", "MIGRATE"},
          {"email", kEmail},
          {"telegramID", "-100123"},
          {"telegramKey", "4242:AbC"},
          {"user", "mariorossivorlait"},
          {"tenantMarketPlace", "MKT"},
          {"tenantDst", "T01"},
          {"doMigrate", true},
          {"clusterDst", "STAGE1"},
          {"clusterDomainDst", "dev.example"},
          {"coreGkeProjectDst", "mkt-project"},
          {"coreGkeUrlDst", ""},
          {"networkRegionDst", "europe-west1"},
          {"teamDst", "Dev"},
          {"namespaceDst", namespaceDst},
          {"customer", "Acme"},
          {"dominio", "beta.example"}};
}

// Builds a scenario in which the lookup fails in the given way. There are no keys because the run
// has to end with status 1 before its first question. One lookup request and no ClusterList call
// show that it neither tries again nor goes on.
JobScenario lookupFailing(const char* name, const std::string& kind, const std::string& reason) {
  return {name, "", {}, {}, "", {"Error getting Vorla cluster: " + reason + "\n"},
          {"Choose a cluster"},
          [](const test::JobPlatform& p) {
            EXPECT_EQ(p.rest(kLookup).size(), 1u);
            EXPECT_TRUE(p.grpc("ClusterList").empty());
          },
          1, {"--fail-rest", kLookup + "=" + kind}};
}

// The keys answer cluster, microservice, namespace and confirmation, in that order. The quotes in
// the first namespace check that it is escaped when the body is written, and a bare Enter is
// accepted and sent as an empty text. TelegramID is listed as never sent because this job spells
// it telegramID. An empty reply is reported just like a garbled one, since neither parses.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, MigrateTest,
    ::testing::Values(
        JobScenario{"MarketPlaceIntoTheUsersCluster",
                    pick(0) + pick(0) + "team-ns \"x\"\r" + yes,
                    exampleBody("team-ns \"x\""),
                    {"TelegramID"},
                    "Migrate MS msSettings " + kEmail + " STARTED",
                    {"Choose a cluster", "Choose a Microservice", "Namespace destination: team-ns",
                     "Are you sure to proceed [y/N]: y"},
                    {"market-token"},
                    marketListsAndLookup},
        JobScenario{"EmptyNamespace",
                    pick(0) + pick(0) + "\r" + yes,
                    exampleBody(""),
                    {},
                    "Migrate MS msSettings " + kEmail + " STARTED",
                    {"Namespace destination: \n"},
                    {}},
        JobScenario{"Refused",
                    pick(0) + pick(0) + "ns\r" + test::no,
                    {},
                    {},
                    "",
                    {"Are you sure to proceed [y/N]: n\n\nBye\n\n"},
                    {}},
        lookupFailing("LookupAnswers500", "500", "the server answered 500 Internal Server Error"),
        lookupFailing("LookupAnswersGarbage", "garbage", "the reply is not JSON"),
        lookupFailing("LookupAnswersNothing", "empty", "the reply is not JSON")),
    [](const auto& param) { return std::string(param.param.name); });

// A job endpoint that echoes the request in its error body: the market place's
// cluster token is masked there like the session's own token.
TEST(MigrateLookup, AnEchoedErrorBodyShowsNoToken) {
  test::JobPlatform platform(platformData(), {"--fail-rest", "/api/v4/devops/setJob=echo"});
  // No login runs in this test, so the session's token has to be registered by hand. The market
  // place's token is deliberately not registered here: the migration has to see to that itself.
  util::maskInShownText("sess-token");  // as the login registers it
  test::ConsoleCapture console(pick(0) + pick(0) + "ns\r" + yes);
  const auto status = test::exitStatusOf([] { migrateAsDev(test::jobSession()); });
  const std::string out = test::stripAnsi(console.out());
  // The registered secrets outlive the call, so they are cleared before the checks to keep them
  // from masking text in later tests.
  util::forgetMaskedSecrets();
  // The run still ends with status 0, although the server refused the job with an error 500.
  EXPECT_EQ(status, std::optional<int>(0));
  test::expectInOrder(out, {"Error 500", "\"tokenMarketPlace\":\"***\"", "\"tokenDst\":\"***\""}, "echo");
  // The two masked members above don't exclude a second, readable copy elsewhere, so the whole
  // output is searched for each token.
  EXPECT_EQ(out.find("market-token"), std::string::npos) << out;
  EXPECT_EQ(out.find("sess-token"), std::string::npos) << out;
  // The echoed body came from a request that really arrived, and it was not sent again after the
  // error.
  ASSERT_EQ(platform.rest("/api/v4/devops/setJob").size(), 1u);
}

TEST(MigrateLookup, NothingListeningEndsBeforeAnyQuestion) {
  test::JobPlatform platform(platformData());
  // Declared after the platform, so its Host applies during the run and is put back before the
  // platform goes away.
  test::EnvOverride env;
  env.set("Host", "https://127.0.0.1:1");
  const auto run = test::capture([] { migrateAsDev(test::jobSession()); });
  EXPECT_EQ(run.exitStatus, std::optional<int>(1));
  // rfind with position 0 only tests for a prefix: the error must be the first thing printed. The
  // reason after it depends on the system and is left open.
  EXPECT_EQ(test::stripAnsi(run.out).rfind("Error getting Vorla cluster: ", 0), 0u) << run.out;
  EXPECT_TRUE(platform.grpc("ClusterList").empty());
}

}  // namespace
