#pragma once
// What the simulator serves and how it misbehaves: the data file, the faults
// asked for on the command line, and the log of every request it received.
#include <google/protobuf/message.h>
#include <grpcpp/grpcpp.h>

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace sim {

using nlohmann::json;

class SimState {
 public:
  SimState(json data, const std::string& recordPath);

  const json& data() const { return data_; }
  // data()[key] or `fallback` when missing.
  json get(const std::string& key, json fallback = json()) const;

  // Faults: "faults": {"grpc": {"Login": {"code": 14, "message": "..."}},
  //                    "breakStream": {"SprintOpsStart": 2},
  //                    "rest": {"/api/v4/devops/setJob": "401|500|garbage|empty"}}
  std::optional<grpc::Status> grpcFault(const std::string& method) const;
  std::optional<int> streamBreakAfter(const std::string& method) const;
  std::string restFault(const std::string& path) const;
  void addFault(const std::string& area, const std::string& key, json value);

  // `extra` adds fields to the recorded line (a stream's number).
  void recordGrpc(const std::string& method, const google::protobuf::Message& request,
                  const json& extra = json::object());
  // An event of a call that is no request, e.g. {"event": "half-closed"}.
  void recordEvent(const std::string& method, const json& event);
  void recordHttp(const json& entry);

 private:
  void write(const json& line);
  json data_;
  std::mutex mutex_;
  std::ofstream record_;
};

}  // namespace sim
