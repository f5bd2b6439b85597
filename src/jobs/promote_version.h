#pragma once
// The builds that can be promoted into an environment, from the platform's
// version list endpoint, and the question that picks one.
#include <string>
#include <vector>

#include "choosers/answers.h"
#include "console/select_list.h"
#include "session/login_res.h"

namespace vorla::jobs {

// One row of the version list reply. BuildDetail holds a JSON array of dtl as text.
struct VersionsStruct {
  std::string Version, Attivo, Tipo, Team, Tag, Branch, ReleaseNote, BuildDetail, Merged,
      CustomSetting, Enviro;
};

// One container of a build.
struct dtl {
  std::string Docker, Versione, Merged, Tag, MasterDev, ReleaseNote, SprintBranch;
};

// The row shown in the version list.
struct VersionModel {
  std::string Tipo, Version, Attivo, Detail, Enviro, Merged, Tag, Branch;
};

// Lists the builds of the instance that can go into the environment and
// returns the chosen version; the answer "pod-version" names a Version. Ends
// the process (status 0) when the lookup fails or there is nothing to choose.
std::string ChoosePromoteVersion(const LoginRes& session, const std::string& istanza,
                                 const std::string& enviro, const std::string& cluster,
                                 choosers::Answers* answers = nullptr);

// The request body: Cluster, ClusterOwner, Enviro, Istanza, Tenant in this order.
std::string versionListBody(const std::string& cluster, const std::string& clusterOwner,
                            const std::string& enviro, const std::string& istanza,
                            const std::string& tenant);
// The reply rows; a body that does not fit gives the rows that could be read.
std::vector<VersionsStruct> parseVersions(const std::string& body);
// The Detail text of a build (buildDetailText); a detail that does not fit
// prints why and keeps the containers that could be read.
std::string buildDetail(const std::string& buildDetailJson);
VersionModel toVersionModel(const VersionsStruct& row);
console::SelectList versionSelectList(const std::vector<VersionModel>& versions);

}  // namespace vorla::jobs
