/*
 * Keeps the JSON object the simulated servers answer from and appends what they receive to a log.
 * Faults sit in that same object under "faults", so the ones from the data file and the ones given
 * to addFault are found by the same lookups. The record methods build one JSON line each and hand
 * it to write, which takes the mutex. Reads of data_ take no lock, so addFault must be finished
 * before requests are served.
 */
#include "sim_state.h"

#include <google/protobuf/util/json_util.h>

namespace sim {

SimState::SimState(json data, const std::string& recordPath) : data_(std::move(data)) {
  // The lookups and addFault index by string key, which needs an object.
  if (!data_.is_object()) data_ = json::object();
  if (!recordPath.empty()) record_.open(recordPath, std::ios::app);
}

json SimState::get(const std::string& key, json fallback) const {
  auto it = data_.find(key);
  // Returns a copy. A key that is present with null gives null, not the fallback.
  return it == data_.end() ? fallback : *it;
}

std::optional<grpc::Status> SimState::grpcFault(const std::string& method) const {
  json f = get("faults", json::object()).value("grpc", json::object());
  if (!f.contains(method)) return std::nullopt;
  const json& e = f[method];
  // Without a "code" the status is 14, which gRPC defines as UNAVAILABLE.
  return grpc::Status(static_cast<grpc::StatusCode>(e.value("code", 14)),
                      e.value("message", std::string("simulated failure")));
}

std::optional<int> SimState::streamBreakAfter(const std::string& method) const {
  json f = get("faults", json::object()).value("breakStream", json::object());
  if (!f.contains(method)) return std::nullopt;
  return f[method].get<int>();
}

std::string SimState::restFault(const std::string& path) const {
  json f = get("faults", json::object()).value("rest", json::object());
  return f.contains(path) ? f[path].get<std::string>() : "";
}

void SimState::addFault(const std::string& area, const std::string& key, json value) {
  // Operator [] creates the missing levels, and an entry of the same name from the data file is
  // replaced.
  data_["faults"][area][key] = std::move(value);
}

void SimState::recordGrpc(const std::string& method, const google::protobuf::Message& request,
                          const json& extra) {
  std::string text;
  google::protobuf::util::JsonPrintOptions options;
  options.preserve_proto_field_names = true;
  (void)google::protobuf::util::MessageToJsonString(request, &text, options);
  json body = json::parse(text, nullptr, false);
  // Users' passwords are not kept, only whether one came.
  if (body.is_object() && body.contains("password")) body["password"] = "***";
  json line = {{"kind", "grpc"}, {"method", method}, {"request", body}};
  line.update(extra);
  write(line);
}

void SimState::recordEvent(const std::string& method, const json& event) {
  json line = {{"kind", "event"}, {"method", method}};
  line.update(event);
  write(line);
}

void SimState::recordHttp(const json& entry) {
  json line = entry;
  // Set last, so an entry cannot override it.
  line["kind"] = "http";
  write(line);
}

void SimState::write(const json& line) {
  // Calls are served on several threads; the lock keeps each line whole.
  std::lock_guard lock(mutex_);
  if (!record_.is_open()) return;
  record_ << line.dump() << "\n";
  // Flushed per line so that a test can read it while the simulator is still running.
  record_.flush();
}

}  // namespace sim
