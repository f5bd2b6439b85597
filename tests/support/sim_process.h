#pragma once
// Runs the platform simulator (VORLA_SIM_BINARY) for one test: starts it on
// loopback with free ports (or the ports asked for), waits until it listens,
// reads back the requests it recorded, and stops it when destroyed.
#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vorla::test {

struct SimOptions {
  SimOptions(nlohmann::json d = nlohmann::json::object(), std::vector<std::string> a = {})
      : data(std::move(d)), args(std::move(a)) {}
  nlohmann::json data;            // the data file's content
  std::vector<std::string> args;  // extra flags (faults)
  int grpcPort = 0;               // 0: any free port
  bool rest = true;               // serve HTTP and HTTPS on free ports
};

class SimProcess {
 public:
  explicit SimProcess(SimOptions options);
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  int grpcPort() const { return grpcPort_; }
  std::string grpcTarget() const { return "127.0.0.1:" + std::to_string(grpcPort_); }
  std::string httpUrl() const { return "http://127.0.0.1:" + std::to_string(httpPort_); }
  std::string httpsUrl() const { return "https://127.0.0.1:" + std::to_string(httpsPort_); }
  // The simulator's certificate (PEM), to trust through VORLA_CA_BUNDLE.
  std::string certFile() const { return (dir_ / "sim-cert.pem").string(); }

  // Every request received so far, oldest first.
  std::vector<nlohmann::json> requests() const;
  // Only the gRPC requests of one method ("Login"), as their JSON bodies.
  std::vector<nlohmann::json> grpcRequests(const std::string& method) const;

  // The sample data shipped with the simulator.
  static nlohmann::json sampleData();

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int grpcPort_ = -1, httpPort_ = -1, httpsPort_ = -1;
};

}  // namespace vorla::test
