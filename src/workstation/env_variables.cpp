#include "workstation/env_variables.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "choosers/lookup_failure.h"
#include "console/io.h"
#include "util/sanitize.h"
#include "devops/grpc_client.h"
#include "util/json_reader.h"

namespace vorla::workstation {
namespace {

std::string lowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::map<std::string, std::string> envVariablesOf(const pb::getEnvironListReply& reply) {
  const pb::environList* integration = nullptr;
  for (const auto& e : reply.environlists())
    if (lowerAscii(e.codiceenv()) == "int") integration = &e;
  std::map<std::string, std::string> variables;
  if (!integration || integration->envvariables().empty()) return variables;
  // The depth-limited reader: writing a nested value back as text recurses per level.
  std::string error;
  const auto doc = util::readJson(integration->envvariables(), "environment variables", error);
  if (!doc) {
    io::out() << util::shownText(error) << "\n";
    return variables;
  }
  if (!doc->is_object()) {
    io::out() << "the environment variables are not a JSON object\n";
    return variables;
  }
  for (const auto& [name, value] : doc->items())
    variables[name] = value.is_string() ? value.get<std::string>()
                                        : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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
