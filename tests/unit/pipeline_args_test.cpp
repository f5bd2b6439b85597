/*
 * Checks how a pipeline job record is turned into the JSON body of a request. Empty texts, empty
 * lists and false flags are left out at the top level, and the rest follows the order of the
 * record, not the order of assignment. Rows inside a list behave differently: they keep their keys
 * even when the values are empty. One test fills the whole record to pin the names and order of
 * the keys, so a new member has to be added there too.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "jobs/pipeline_args.h"

using vorla::jobs::PipelineArgs;
using vorla::jobs::toJson;

namespace {

// A promote-like job: some members filled, most left empty.
PipelineArgs promoteJob() {
  PipelineArgs a;
  a.Istanza = "alpha-qa-keepup-mssettings";
  a.PipeCode = "DEP";
  a.Cluster = "ALPHA";
  a.CanaryProduction = "production";
  a.User = "mariorossivorla";
  a.Email = "mario.rossi@vorla.it";
  // The second row has an empty repository and a false flag, to show that rows do not drop empty
  // values the way the record does.
  a.Docker = {{"web", "git@h:web.git", true}, {"api", "", false}};
  a.Tenant = "T1";
  a.TelegramKey = "123:abc";
  a.TelegramID = "-100";
  a.DoPublishAndDeploy = true;
  a.Dominio = "ms-qa.example.com";
  return a;
}

}  // namespace

TEST(JobBody, CarriesOnlyFilledMembersInRecordOrder) {
  // The flags left false are absent, not written as false. Key spelling is not uniform:
  // telegramKey starts in lower case, TelegramID does not.
  EXPECT_EQ(toJson(promoteJob()),
            R"({"istanza":"alpha-qa-keepup-mssettings","pipeCode":"DEP","cluster":"ALPHA",)"
            R"("canaryProduction":"production","user":"mariorossivorla",)"
            R"("email":"mario.rossi@vorla.it",)"
            R"("docker":[{"nome":"web","gitRepo":"git@h:web.git","doBuild":true},)"
            R"({"nome":"api","gitRepo":"","doBuild":false}],)"
            R"("tenant":"T1","telegramKey":"123:abc","TelegramID":"-100",)"
            R"("doPublishAndDeploy":true,"dominio":"ms-qa.example.com"})");
}

TEST(JobBody, EmptyRecordIsAnEmptyObject) { EXPECT_EQ(toJson(PipelineArgs{}), "{}"); }

TEST(JobBody, EveryMemberFilledGivesEveryKeyInOrder) {
  PipelineArgs a;
  // Pointers to the text members let one loop fill them. The order here does not matter; the
  // expected list below fixes the order of the keys.
  std::string* texts[] = {
      &a.JobID, &a.Istanza, &a.Namespace, &a.PipeCode, &a.Cluster, &a.ClusterSource,
      &a.Microservice, &a.Enviro, &a.DevopsEnviro, &a.CanaryProduction, &a.User, &a.Market,
      &a.SprintBranch, &a.Team, &a.Customer, &a.RefappName, &a.Tags, &a.SeedProfile,
      &a.Versione, &a.Email, &a.CustomSettings, &a.AppID, &a.RefappID, &a.RefappCustomerID,
      &a.CustomerDomain, &a.Tenant, &a.TelegramKey, &a.TelegramID, &a.CoreApiVersion,
      &a.CoreApiPort, &a.CoreAccessToken, &a.AtlassianHost, &a.AtlassianUser, &a.AtlassianToken,
      &a.ApiHostGit, &a.UrlGit, &a.UserGit, &a.TokenGit, &a.TypeGit, &a.WorkspaceGit,
      &a.ProjectGit, &a.CoreGkeProject, &a.CoreGkeUrl, &a.CoreApiDominio, &a.Dominio};
  for (auto* t : texts) *t = "x";
  a.Docker = {{"d", "r", true}};
  // One row with nothing filled in. The list is then no longer empty, so its key is written.
  a.MergeToMasterTags = {{}};
  a.DoMetadataRegen = a.DoVirtualServiceRegen = a.DoConfigMapRegen = true;
  a.DoRefapp = a.DoPublishAndDeploy = a.DoMergeToMaster = a.MigrateInt = true;

  // Must be ordered_json: plain json sorts its keys, and the comparison would say nothing about
  // the order written.
  const auto doc = nlohmann::ordered_json::parse(toJson(a));
  std::vector<std::string> keys;
  for (const auto& item : doc.items()) keys.push_back(item.key());
  // The order a reader of the body sees. Lists and flags sit between the texts: docker follows
  // email, and dominio comes after six of the seven flags.
  const std::vector<std::string> expected = {
      "JobID", "istanza", "namespace", "pipeCode", "cluster", "clusterSource", "microservice",
      "enviro", "devopsEnviro", "canaryProduction", "user", "market", "sprintBranch", "team",
      "customer", "refappName", "tags", "seedProfile", "versione", "email", "docker",
      "customSettings", "appID", "refappID", "refappCustomerID", "customerDomain", "tenant",
      "telegramKey", "TelegramID", "coreApiVersion", "coreApiPort", "coreAccessToken",
      "atlassianHost", "atlassianUser", "atlassianToken", "apiHostGit", "urlGit", "userGit",
      "tokenGit", "typeGit", "workspaceGit", "projectGit", "coreGkeProject", "coreGkeUrl",
      "coreApiDominio", "mergeToMasterTags", "doMetadataRegen", "doVirtualServiceRegen",
      "doConfigMapRegen", "doRefapp", "doPublishAndDeploy", "doMergeToMaster", "dominio",
      "migrateInt"};
  EXPECT_EQ(keys, expected);
  // A tag row always has all its keys, empty or not.
  EXPECT_EQ(doc["mergeToMasterTags"][0].dump(),
            R"({"docker":"","tag":"","versione":"","merged":"","masterDev":"","releaseNote":"",)"
            R"("sprintBranch":"","sha":"","gitRepo":""})");
}

TEST(JobBody, ValuesAreEscaped) {
  PipelineArgs a;
  a.Team = "say \"hi\"\\";
  a.Versione = "line1\nline2\ttab";
  a.Microservice = "caff\xc3\xa8";  // UTF-8 è passes through unchanged
  a.Customer = "bad\xff";           // not UTF-8: replaced, never fails
  // Microservice comes first although it was assigned third. The stray byte FF turns into U+FFFD,
  // the bytes EF BF BD.
  EXPECT_EQ(toJson(a), "{\"microservice\":\"caff\xc3\xa8\",\"team\":\"say \\\"hi\\\"\\\\\","
                       "\"customer\":\"bad\xef\xbf\xbd\",\"versione\":\"line1\\nline2\\ttab\"}");
  // Reads the body back to show that escaping loses nothing. Customer is not compared, since its
  // bad byte was replaced on purpose.
  const auto back = nlohmann::json::parse(toJson(a));
  EXPECT_EQ(back["team"], a.Team);
  EXPECT_EQ(back["versione"], a.Versione);
}
