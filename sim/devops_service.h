#pragma once
// The devops server's services as the simulator plays them.
#include <condition_variable>
#include <map>
#include <mutex>

#include "pb/qzToolService.grpc.pb.h"
#include "pb/qzToolStreamService.grpc.pb.h"
#include "sim_state.h"

namespace sim {

// Fills a reply from a JSON object in the reply's own field names.
grpc::Status replyFromJson(const json& value, google::protobuf::Message* reply);

class QzToolService final : public pb::qzToolService::Service {
 public:
  explicit QzToolService(SimState& state) : state_(state) {}

  grpc::Status Login(grpc::ServerContext*, const pb::getLoginRequest*, pb::getLoginReply*) override;
  grpc::Status ClusterList(grpc::ServerContext*, const pb::getClusterListRequest*, pb::getClusterListReply*) override;
  grpc::Status MicroserviceList(grpc::ServerContext*, const pb::getMicroserviceListRequest*,
                                pb::getMicroserviceListReply*) override;
  grpc::Status CurrentSprintBranch(grpc::ServerContext*, const pb::getCurrentSprintBranchRequest*,
                                   pb::getCurrentSprintBranchReply*) override;
  grpc::Status EnvironList(grpc::ServerContext*, const pb::getEnvironListRequest*, pb::getEnvironListReply*) override;
  grpc::Status DockerList(grpc::ServerContext*, const pb::getDockerListRequest*, pb::getDockerListReply*) override;
  grpc::Status TagListDocker(grpc::ServerContext*, const pb::tagListDockerRequest*, pb::tagListDockerReply*) override;
  grpc::Status TagQuality(grpc::ServerContext*, const pb::TagQualityRequest*, pb::TagQualityReplay*) override;
  grpc::Status PipelineList(grpc::ServerContext*, const pb::PipelineListRequest*, pb::PipelineListReplay*) override;
  grpc::Status EnvironmentStatus(grpc::ServerContext*, const pb::EnvironmentStatusRequest*,
                                 pb::EnvironmentStatusReplay*) override;

 private:
  // Records the request; a configured fault for the method is returned.
  std::optional<grpc::Status> receive(const std::string& method, const google::protobuf::Message& request);
  // data[key][lookup] (or data[key]["*"]) as a list.
  json listFor(const std::string& key, const std::string& lookup) const;

  SimState& state_;
  std::mutex locksMutex_;
  std::map<std::string, std::string> toggled_;  // lock states switched at run time
};

class QzToolStreamService final : public pb::qzToolStreamService::Service {
 public:
  explicit QzToolStreamService(SimState& state) : state_(state) {}

  grpc::Status PodLog(grpc::ServerContext*,
                      grpc::ServerReaderWriter<pb::podLogStreamResponse, pb::podLogStreamRequest>*) override;
  grpc::Status SprintOpsStart(grpc::ServerContext*, const pb::getSprintOpsStartRequest*,
                              grpc::ServerWriter<pb::getSprintOpsStartReply>*) override;

  // Ends every held log stream (on a kill request and at shutdown).
  void releaseHeldStreams();

 private:
  // Whether a kill came since generation `seen` and kills end log streams.
  bool killed(int seen);

  SimState& state_;
  std::mutex mutex_;
  std::condition_variable released_;
  int generation_ = 0;
  int streams_ = 0;  // PodLog streams opened so far
};

}  // namespace sim
