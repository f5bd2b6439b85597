/*
 * Asks the devops server for a cluster's environments and decodes the JSON variables of the
 * integration one into a map, keeping the request in getEnvVariables apart from the selection and
 * decoding in envVariablesOf.
 */
#include "workstation/env_variables.h"

#include <algorithm>

#include "choosers/lookup_failure.h"
#include "console/io.h"
#include "util/sanitize.h"
#include "util/strings.h"
#include "devops/grpc_client.h"
#include "workstation/variables_json.h"

namespace vorla::workstation {
std::map<std::string, std::string> envVariablesOf(const pb::getEnvironListReply& reply) {
  const pb::environList* integration = nullptr;
  for (const auto& e : reply.environlists())
    if (util::lowerAscii(e.codiceenv()) == "int") integration = &e;
  // No such environment and an empty variables text both give an empty map without a message,
  // since an empty text would otherwise fail as JSON.
  if (!integration || integration->envvariables().empty()) return {};
  std::string problem;
  auto variables = variablesFromJson(integration->envvariables(), problem);
  if (!problem.empty()) io::out() << util::shownText(problem) << "\n";
  return variables;
}

std::map<std::string, std::string> getEnvVariables(const std::string& cluster, const LoginRes& loginRes) {
  pb::getEnvironListRequest request;
  request.set_cluster(cluster);
  request.set_stage(cluster);
  request.set_tenant(choosers::firstTenant(loginRes));
  pb::getEnvironListReply reply;
  choosers::checkCall(devops::call(&pb::qzToolService::Stub::EnvironList, request, reply));
  return envVariablesOf(reply);
}

}  // namespace vorla::workstation
