#include <chrono>

#include "devops_service.h"

namespace sim {
namespace {
const std::string kService = "/pb.qzToolStreamService/";
}

void QzToolStreamService::releaseHeldStreams() {
  std::lock_guard lock(mutex_);
  ++generation_;
  released_.notify_all();
}

// One log request is answered with the "podLog" lines; with "podLogHold" the
// stream then stays open until a kill request arrives on another stream.
grpc::Status QzToolStreamService::PodLog(
    grpc::ServerContext* context,
    grpc::ServerReaderWriter<pb::podLogStreamResponse, pb::podLogStreamRequest>* stream) {
  pb::podLogStreamRequest request;
  if (!stream->Read(&request)) return grpc::Status::OK;
  state_.recordGrpc(kService + "PodLog", request);
  if (request.kill() == "kill") {
    releaseHeldStreams();
    return grpc::Status::OK;
  }
  if (auto fault = state_.grpcFault("PodLog")) return *fault;
  // Taken before the first line goes out: a kill that arrives as soon as the
  // client has read the lines must still release this stream.
  int seen;
  {
    std::lock_guard lock(mutex_);
    seen = generation_;
  }
  int sent = 0;
  auto breakAfter = state_.streamBreakAfter("PodLog");
  for (const auto& line : state_.get("podLog", json::array())) {
    if (breakAfter && sent == *breakAfter) return grpc::Status(grpc::StatusCode::UNAVAILABLE, "stream broken");
    pb::podLogStreamResponse piece;
    piece.set_log(line.get<std::string>());
    if (!stream->Write(piece)) return grpc::Status::OK;
    ++sent;
  }
  if (state_.get("podLogHold", false).get<bool>()) {
    std::unique_lock lock(mutex_);
    while (generation_ == seen && !context->IsCancelled()) {
      released_.wait_for(lock, std::chrono::milliseconds(50));
    }
  }
  return grpc::Status::OK;
}

grpc::Status QzToolStreamService::SprintOpsStart(grpc::ServerContext*, const pb::getSprintOpsStartRequest* request,
                                                 grpc::ServerWriter<pb::getSprintOpsStartReply>* writer) {
  state_.recordGrpc(kService + "SprintOpsStart", *request);
  if (auto fault = state_.grpcFault("SprintOpsStart")) return *fault;
  int sent = 0;
  auto breakAfter = state_.streamBreakAfter("SprintOpsStart");
  for (const auto& line : state_.get("sprintOps", json::array())) {
    if (breakAfter && sent == *breakAfter) return grpc::Status(grpc::StatusCode::UNAVAILABLE, "stream broken");
    pb::getSprintOpsStartReply reply;
    reply.set_log(line.get<std::string>());
    if (!writer->Write(reply)) return grpc::Status::OK;
    ++sent;
  }
  return grpc::Status::OK;
}

}  // namespace sim
