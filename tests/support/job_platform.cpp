/*
 * Points the code under test at a simulator for the lifetime of one object. Environment variables
 * name its HTTPS address and certificate file, the home variables lead to a scratch directory, and
 * the global gRPC client gets a channel to it. rest and chat pick entries from the simulator's
 * record and return copies.
 */
#include "support/job_platform.h"

#include <strings.h>

#include "devops/grpc_client.h"

namespace vorla::test {
namespace {

SimOptions optionsFor(nlohmann::json data, std::vector<std::string> faults) {
  return SimOptions(std::move(data), std::move(faults));
}

}  // namespace

JobPlatform::JobPlatform(nlohmann::json data, std::vector<std::string> faults, const std::string& env)
    : sim_(optionsFor(std::move(data), std::move(faults))) {
  env_.homeIn(home_.path());
  env_.set("Host", sim_.httpsUrl());
  env_.set("Env", env);
  env_.set("VORLA_CA_BUNDLE", sim_.certFile());
  env_.set("VORLA_TELEGRAM_API", sim_.httpsUrl());
  GrpcClientInst.GrpcClient = devops::openChannel(sim_.grpcTarget());
}

// Runs before the members are destroyed, so the global channel is gone before the simulator is.
JobPlatform::~JobPlatform() { GrpcClientInst.GrpcClient.reset(); }

std::vector<nlohmann::json> JobPlatform::rest(const std::string& path) const {
  std::vector<nlohmann::json> found;
  for (const auto& r : sim_.requests())
    if (r.value("kind", "") == "http" && r.value("path", "") == path) found.push_back(r);
  return found;
}

std::vector<nlohmann::json> JobPlatform::chat() const {
  std::vector<nlohmann::json> found;
  for (const auto& r : sim_.requests())
    if (r.value("kind", "") == "http" && r.value("path", "").find("/sendMessage") != std::string::npos)
      found.push_back(r);
  return found;
}

std::string JobPlatform::header(const nlohmann::json& request, const std::string& name) {
  // items() refers to the object it walks, so the headers need a named copy that outlives the
  // loop.
  const nlohmann::json headers = request.value("headers", nlohmann::json::object());
  for (const auto& [key, value] : headers.items())
    if (strcasecmp(key.c_str(), name.c_str()) == 0 && value.is_string()) return value.get<std::string>();
  return "";
}

}  // namespace vorla::test
