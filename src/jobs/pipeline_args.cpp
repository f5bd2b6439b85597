/*
 * Turns a PipelineArgs record into the compact JSON body of a queued job. Texts and flags go
 * through putText and putFlag, which skip empty values, while the rows of the two lists are
 * written whole by dockerJson and tagJson. The order of the calls in toJson is the order of the
 * keys in the body.
 */
#include "jobs/pipeline_args.h"

#include <nlohmann/json.hpp>

namespace vorla::jobs {
namespace {

using Json = nlohmann::ordered_json;

// A reader of the body cannot tell an unset text from an empty one, as both leave no key. A new
// key is appended at the end of the object, which is what keeps the record order.
void putText(Json& j, const char* key, const std::string& value) {
  if (!value.empty()) j[key] = value;
}

// A flag appears as true or not at all, so a missing key has to be read as false.
void putFlag(Json& j, const char* key, bool value) {
  if (value) j[key] = true;
}

// Within a row nothing is skipped: a container that is not to be built still carries "doBuild" as
// false. The list of key and value pairs becomes an object, not an array.
Json dockerJson(const vorla::Docker& d) {
  return Json{{"nome", d.Nome}, {"gitRepo", d.GitRepo}, {"doBuild", d.DoBuild}};
}

Json tagJson(const MtmTags& t) {
  return Json{{"docker", t.Docker},           {"tag", t.Tag},
              {"versione", t.Versione},       {"merged", t.Merged},
              {"masterDev", t.MasterDev},     {"releaseNote", t.ReleaseNote},
              {"sprintBranch", t.SprintBranch}, {"sha", t.Sha},
              {"gitRepo", t.GitRepo}};
}

}  // namespace

std::string toJson(const PipelineArgs& a) {
  // A default-made value is null and would be dumped as "null" for a record with no members set;
  // starting from an object gives "{}".
  Json j = Json::object();
  // "JobID" here and "TelegramID" further down begin with a capital, unlike the other keys. JSON
  // keys are case-sensitive, so the spelling has to stay as it is.
  putText(j, "JobID", a.JobID);
  putText(j, "istanza", a.Istanza);
  putText(j, "namespace", a.Namespace);
  putText(j, "pipeCode", a.PipeCode);
  putText(j, "cluster", a.Cluster);
  putText(j, "clusterSource", a.ClusterSource);
  putText(j, "microservice", a.Microservice);
  putText(j, "enviro", a.Enviro);
  putText(j, "devopsEnviro", a.DevopsEnviro);
  putText(j, "canaryProduction", a.CanaryProduction);
  putText(j, "user", a.User);
  putText(j, "market", a.Market);
  putText(j, "sprintBranch", a.SprintBranch);
  putText(j, "team", a.Team);
  putText(j, "customer", a.Customer);
  putText(j, "refappName", a.RefappName);
  putText(j, "tags", a.Tags);
  putText(j, "seedProfile", a.SeedProfile);
  putText(j, "versione", a.Versione);
  putText(j, "email", a.Email);
  if (!a.Docker.empty()) {
    // list refers to an element inside j, and adding another key to j may move its elements. Only
    // list itself may grow while the reference is in use.
    Json& list = j["docker"] = Json::array();
    for (const auto& d : a.Docker) list.push_back(dockerJson(d));
  }
  putText(j, "customSettings", a.CustomSettings);
  putText(j, "appID", a.AppID);
  putText(j, "refappID", a.RefappID);
  putText(j, "refappCustomerID", a.RefappCustomerID);
  putText(j, "customerDomain", a.CustomerDomain);
  putText(j, "tenant", a.Tenant);
  putText(j, "telegramKey", a.TelegramKey);
  putText(j, "TelegramID", a.TelegramID);
  putText(j, "coreApiVersion", a.CoreApiVersion);
  putText(j, "coreApiPort", a.CoreApiPort);
  putText(j, "coreAccessToken", a.CoreAccessToken);
  putText(j, "atlassianHost", a.AtlassianHost);
  putText(j, "atlassianUser", a.AtlassianUser);
  putText(j, "atlassianToken", a.AtlassianToken);
  putText(j, "apiHostGit", a.ApiHostGit);
  putText(j, "urlGit", a.UrlGit);
  putText(j, "userGit", a.UserGit);
  putText(j, "tokenGit", a.TokenGit);
  putText(j, "typeGit", a.TypeGit);
  putText(j, "workspaceGit", a.WorkspaceGit);
  putText(j, "projectGit", a.ProjectGit);
  putText(j, "coreGkeProject", a.CoreGkeProject);
  putText(j, "coreGkeUrl", a.CoreGkeUrl);
  putText(j, "coreApiDominio", a.CoreApiDominio);
  if (!a.MergeToMasterTags.empty()) {
    Json& list = j["mergeToMasterTags"] = Json::array();
    for (const auto& t : a.MergeToMasterTags) list.push_back(tagJson(t));
  }
  putFlag(j, "doMetadataRegen", a.DoMetadataRegen);
  putFlag(j, "doVirtualServiceRegen", a.DoVirtualServiceRegen);
  putFlag(j, "doConfigMapRegen", a.DoConfigMapRegen);
  putFlag(j, "doRefapp", a.DoRefapp);
  putFlag(j, "doPublishAndDeploy", a.DoPublishAndDeploy);
  putFlag(j, "doMergeToMaster", a.DoMergeToMaster);
  putText(j, "dominio", a.Dominio);
  putFlag(j, "migrateInt", a.MigrateInt);
  // Bytes that are not UTF-8 become U+FFFD instead of failing the job.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vorla::jobs
