#pragma once
// The platform around a chooser or a job command in an in-process test: the
// platform simulator with the given data (devops server, REST API over HTTPS,
// chat service), a throw-away home, and the environment and devops connection
// that point the program at it. Everything is restored when it goes away.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/env_override.h"
#include "support/sim_process.h"

namespace vorla::test {

class JobPlatform {
 public:
  // faults: simulator flags such as {"--fail-grpc", "ClusterList=14:down"}.
  explicit JobPlatform(nlohmann::json data, std::vector<std::string> faults = {},
                       const std::string& env = "int");
  ~JobPlatform();
  JobPlatform(const JobPlatform&) = delete;
  JobPlatform& operator=(const JobPlatform&) = delete;

  // The recorded requests of one devops method, as JSON with the schema's field names.
  std::vector<nlohmann::json> grpc(const std::string& method) const { return sim_.grpcRequests(method); }
  // The recorded REST requests on one path, and those to the chat service.
  std::vector<nlohmann::json> rest(const std::string& path) const;
  std::vector<nlohmann::json> chat() const;
  // The value of a recorded request's header, "" when missing (any case of its name).
  static std::string header(const nlohmann::json& request, const std::string& name);
  // The simulator itself: its addresses and every request it recorded.
  const SimProcess& sim() const { return sim_; }

 private:
  SimProcess sim_;
  TempDir home_;
  EnvOverride env_;
};

}  // namespace vorla::test
