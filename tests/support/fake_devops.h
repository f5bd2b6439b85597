#pragma once
// A small in-process devops server for chooser and command tests: it answers
// the main service's unary methods from the replies set on it, fails the
// methods it is told to fail, and records every request. start() listens on
// 127.0.0.1 and an ephemeral port and points GrpcClientInst at it; the
// destructor shuts it down and clears GrpcClientInst.
#include <grpcpp/grpcpp.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pb/qzToolService.grpc.pb.h"

namespace vorla::test {

class FakeDevops : public pb::qzToolService::Service {
 public:
  FakeDevops() = default;
  ~FakeDevops() override;
  FakeDevops(const FakeDevops&) = delete;
  FakeDevops& operator=(const FakeDevops&) = delete;

  // Replies; set before start().
  pb::getClusterListReply clusters;
  pb::getEnvironListReply environs;
  pb::getMicroserviceListReply micros;
  pb::getDockerListReply dockers;
  pb::tagListDockerReply tags;
  pb::getCurrentSprintBranchReply sprint;
  pb::PipelineListReplay pipelines;
  std::string statusLog;  // log of a status query
  std::string toggleLog;  // log of a "TOGGLE" request
  // Methods by name ("ClusterList") answered with this status instead.
  std::map<std::string, grpc::Status> failures;

  void start();

  // The recorded requests of one method, oldest first.
  template <class Req>
  std::vector<Req> requestsOf(const std::string& method) const {
    std::lock_guard lock(mutex_);
    std::vector<Req> out;
    auto it = requests_.find(method);
    if (it == requests_.end()) return out;
    for (const auto& bytes : it->second) {
      Req r;
      r.ParseFromString(bytes);
      out.push_back(r);
    }
    return out;
  }
  // Method names in the order they were called.
  std::vector<std::string> calls() const;

  grpc::Status ClusterList(grpc::ServerContext*, const pb::getClusterListRequest*,
                           pb::getClusterListReply*) override;
  grpc::Status EnvironList(grpc::ServerContext*, const pb::getEnvironListRequest*,
                           pb::getEnvironListReply*) override;
  grpc::Status MicroserviceList(grpc::ServerContext*, const pb::getMicroserviceListRequest*,
                                pb::getMicroserviceListReply*) override;
  grpc::Status DockerList(grpc::ServerContext*, const pb::getDockerListRequest*,
                          pb::getDockerListReply*) override;
  grpc::Status TagListDocker(grpc::ServerContext*, const pb::tagListDockerRequest*,
                             pb::tagListDockerReply*) override;
  grpc::Status CurrentSprintBranch(grpc::ServerContext*, const pb::getCurrentSprintBranchRequest*,
                                   pb::getCurrentSprintBranchReply*) override;
  grpc::Status PipelineList(grpc::ServerContext*, const pb::PipelineListRequest*,
                            pb::PipelineListReplay*) override;
  grpc::Status EnvironmentStatus(grpc::ServerContext*, const pb::EnvironmentStatusRequest*,
                                 pb::EnvironmentStatusReplay*) override;

 private:
  // Records the request; the failure set for the method, or OK.
  grpc::Status record(const std::string& method, const google::protobuf::Message& request);
  template <class Rep>
  grpc::Status answer(const std::string& method, const google::protobuf::Message& request,
                      const Rep& canned, Rep* reply) {
    grpc::Status status = record(method, request);
    if (status.ok()) *reply = canned;
    return status;
  }

  std::unique_ptr<grpc::Server> server_;
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<std::string>> requests_;
  std::vector<std::string> calls_;
};

}  // namespace vorla::test
