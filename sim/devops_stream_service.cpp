/*
 * Streams the data's "sprintOps" lines one message at a time, once the request is recorded and no
 * fault is set, with a configurable pause between lines.
 */
#include <chrono>
#include <thread>

#include "devops_service.h"

namespace sim {
namespace {
const std::string kService = "/pb.qzToolStreamService/";
}

grpc::Status QzToolStreamService::SprintOpsStart(grpc::ServerContext*, const pb::getSprintOpsStartRequest* request,
                                                 grpc::ServerWriter<pb::getSprintOpsStartReply>* writer) {
  state_.recordGrpc(kService + "SprintOpsStart", *request);
  if (auto fault = state_.grpcFault("SprintOpsStart")) return *fault;
  int sent = 0;
  auto breakAfter = state_.streamBreakAfter("SprintOpsStart");
  const auto pace = std::chrono::milliseconds(state_.get("sprintOpsPaceMs", 0).get<int>());
  for (const auto& line : state_.get("sprintOps", json::array())) {
    // Checked before each write: a limit of 2 sends two lines, then fails on the third. With only
    // two lines the stream ends normally.
    if (breakAfter && sent == *breakAfter) return grpc::Status(grpc::StatusCode::UNAVAILABLE, "stream broken");
    pb::getSprintOpsStartReply reply;
    reply.set_log(line.get<std::string>());
    if (sent > 0) std::this_thread::sleep_for(pace);
    if (!writer->Write(reply)) return grpc::Status::OK;
    ++sent;
  }
  return grpc::Status::OK;
}

}  // namespace sim
