#pragma once
// The queued job record and its JSON body.
#include <string>
#include <vector>

#include "choosers/records.h"

namespace vorla::jobs {

// One tag row of a merge to master.
struct MtmTags {
  std::string Docker;
  std::string Tag;
  std::string Versione;
  std::string Merged;
  std::string MasterDev;
  std::string ReleaseNote;
  std::string SprintBranch;
  std::string Sha;
  std::string GitRepo;
};

// The job record. Members in the order they are written; the body carries
// only the non-empty ones.
struct PipelineArgs {
  std::string JobID;
  std::string Istanza;
  std::string Namespace;
  std::string PipeCode;
  std::string Cluster;
  std::string ClusterSource;
  std::string Microservice;
  std::string Enviro;
  std::string DevopsEnviro;
  std::string CanaryProduction;
  std::string User;
  std::string Market;
  std::string SprintBranch;
  std::string Team;
  std::string Customer;
  std::string RefappName;
  std::string Tags;
  std::string SeedProfile;
  std::string Versione;
  std::string Email;
  std::vector<vorla::Docker> Docker;
  std::string CustomSettings;
  std::string AppID;
  std::string RefappID;
  std::string RefappCustomerID;
  std::string CustomerDomain;
  std::string Tenant;
  std::string TelegramKey;
  std::string TelegramID;
  std::string CoreApiVersion;
  std::string CoreApiPort;
  std::string CoreAccessToken;
  std::string AtlassianHost;
  std::string AtlassianUser;
  std::string AtlassianToken;
  std::string ApiHostGit;
  std::string UrlGit;
  std::string UserGit;
  std::string TokenGit;
  std::string TypeGit;
  std::string WorkspaceGit;
  std::string ProjectGit;
  std::string CoreGkeProject;
  std::string CoreGkeUrl;
  std::string CoreApiDominio;
  std::vector<jobs::MtmTags> MergeToMasterTags;
  bool DoMetadataRegen = false;
  bool DoVirtualServiceRegen = false;
  bool DoConfigMapRegen = false;
  bool DoRefapp = false;
  bool DoPublishAndDeploy = false;
  bool DoMergeToMaster = false;
  std::string Dominio;
  bool MigrateInt = false;
};

// The reply of the job endpoint: "No Error message" when the job was queued.
struct SetJobRes {
  std::string Error;
};

inline constexpr const char* kJobQueued = "No Error message";

// The JSON body of a job: members in record order, every empty member (empty
// text, false, empty list) left out; a docker or tag row always has all keys.
std::string toJson(const PipelineArgs& job);

}  // namespace vorla::jobs
