/*
 * Checks the small rules that turn cluster, environment and instance data into the texts a job
 * uses: its domain, its instance name, its production or canary label and the notices. Each
 * function gets its input as arguments and returns a string, so the cases need no setup beyond
 * filling a struct.
 */
#include <gtest/gtest.h>

#include "jobs/preparation.h"

using namespace vorla;
using namespace vorla::jobs;

// SwProdStage picks the base domain, then CodiceEnv decides on the prefix. The bare domain comes
// out only for "prod" on the production domain; the other cases get "ms-", the environment and a
// dot in front.
TEST(JobRules, DomainFollowsStageAndEnvironment) {
  Cluster cluster;
  cluster.DominioProd = "prod.example.com";
  cluster.DominioStage = "stage.example.com";
  struct Case {
    const char* swProdStage;
    const char* codiceEnv;
    const char* domain;
  } cases[] = {
      {"0", "qa", "ms-qa.stage.example.com"},
      {"0", "prod", "ms-prod.stage.example.com"},  // the stage domain wins even for prod
      {"1", "prod", "prod.example.com"},
      {"1", "uat", "ms-uat.prod.example.com"},
      {"", "int", "ms-int.prod.example.com"},  // only "0" means the stage domain
  };
  for (const auto& c : cases) {
    EnviroStruc env;
    env.SwProdStage = c.swProdStage;
    env.CodiceEnv = c.codiceEnv;
    EXPECT_EQ(jobDomain(cluster, env), c.domain) << c.swProdStage << "/" << c.codiceEnv;
  }
}

TEST(JobRules, InstanceNameIsLowerCasedAndJoinedByHyphens) {
  Cluster cluster;
  cluster.Nome = "ALPHA";
  EnviroStruc env;
  env.CodiceEnv = "qa";
  Istanza micro;
  // Set to show that the last part of the name comes from Microserv and not from Nome.
  micro.Nome = "IgnoredName";
  micro.Microserv = "msSettings";
  EXPECT_EQ(instanceName(cluster, env, "KEEPUP", micro), "alpha-qa-keepup-mssettings");
}

// A missing entry must not count as false, or an unset flag would label a job as production.
TEST(JobRules, ProductionOnlyWhenCanaryEntryHoldsFalse) {
  EXPECT_EQ(canaryProduction(false), "production");
  EXPECT_EQ(canaryProduction(true), "canary");
  EXPECT_EQ(canaryProduction(std::nullopt), "canary");
}

TEST(JobRules, DevopsEnviroDefaultsToProd) {
  EXPECT_EQ(devopsEnviro(""), "prod");
  EXPECT_EQ(devopsEnviro("qa"), "qa");
}

TEST(JobRules, NoticeTexts) {
  const std::vector<Docker> two = {{"a", "r", true}, {"b", "r", true}};
  // A space follows each name, the last one too, which is why the notice below reads "(a b )".
  EXPECT_EQ(containersText(two), "a b ");
  EXPECT_EQ(containersText({}), "");
  EXPECT_EQ(promoteNotice("BDEP", "msX", containersText(two), "m@x.it"),
            "BDEP MS msX (a b ) m@x.it STARTED");
  // An empty first argument still leaves its separating space at the start of the notice.
  EXPECT_EQ(promoteNotice("", "msX", "", "m@x.it"), " MS msX () m@x.it STARTED");
  EXPECT_EQ(regenerationNotice("MDR", "msX", "m@x.it"), "MDR MS msX m@x.it STARTED");
  EXPECT_EQ(configMapNotice("msX", "m@x.it"), "DEP MS msX m@x.it STARTED");
  EXPECT_EQ(mergeToMasterNotice("msX", "m@x.it"), "Merge to Master MS msX m@x.it STARTED");
  EXPECT_EQ(migrateNotice("msX", "m@x.it"), "Migrate MS msX m@x.it STARTED");
}
