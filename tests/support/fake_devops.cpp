/*
 * Serves canned protobuf replies over a real gRPC connection inside the test process. Each method
 * passes its request through record, which stores it and picks the status; the canned reply is
 * copied out when that status is OK. Handlers run on gRPC's threads, so the stored calls and
 * requests share one mutex.
 */
#include "support/fake_devops.h"

#include <stdexcept>

#include "devops/grpc_client.h"

namespace vorla::test {

FakeDevops::~FakeDevops() {
  // The client side lets go of its channel before the server behind it stops.
  GrpcClientInst.GrpcClient.reset();
  if (server_) {
    server_->Shutdown();
    // Returns once the shutdown is complete, so no handler is still using the members when they
    // are destroyed.
    server_->Wait();
  }
}

void FakeDevops::start() {
  int port = 0;
  grpc::ServerBuilder builder;
  // Port 0 lets the system choose a free port; BuildAndStart writes the chosen number into port.
  builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
  builder.RegisterService(this);
  server_ = builder.BuildAndStart();
  if (!server_ || port == 0) throw std::runtime_error("the fake devops server did not start");
  GrpcClientInst.GrpcClient = devops::openChannel("127.0.0.1:" + std::to_string(port));
}

std::vector<std::string> FakeDevops::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

grpc::Status FakeDevops::record(const std::string& method, const google::protobuf::Message& request) {
  std::lock_guard lock(mutex_);
  // Serialized bytes let one map hold requests of different types; requestsOf parses them back
  // into the type the test names.
  requests_[method].push_back(request.SerializeAsString());
  calls_.push_back(method);
  // The call is already recorded here, so a method told to fail still shows up in calls and
  // requestsOf.
  auto it = failures.find(method);
  return it == failures.end() ? grpc::Status::OK : it->second;
}

grpc::Status FakeDevops::ClusterList(grpc::ServerContext*, const pb::getClusterListRequest* q,
                                     pb::getClusterListReply* r) {
  return answer("ClusterList", *q, clusters, r);
}
grpc::Status FakeDevops::EnvironList(grpc::ServerContext*, const pb::getEnvironListRequest* q,
                                     pb::getEnvironListReply* r) {
  return answer("EnvironList", *q, environs, r);
}
grpc::Status FakeDevops::MicroserviceList(grpc::ServerContext*, const pb::getMicroserviceListRequest* q,
                                          pb::getMicroserviceListReply* r) {
  return answer("MicroserviceList", *q, micros, r);
}
grpc::Status FakeDevops::DockerList(grpc::ServerContext*, const pb::getDockerListRequest* q,
                                    pb::getDockerListReply* r) {
  return answer("DockerList", *q, dockers, r);
}
grpc::Status FakeDevops::TagListDocker(grpc::ServerContext*, const pb::tagListDockerRequest* q,
                                       pb::tagListDockerReply* r) {
  return answer("TagListDocker", *q, tags, r);
}
grpc::Status FakeDevops::CurrentSprintBranch(grpc::ServerContext*,
                                             const pb::getCurrentSprintBranchRequest* q,
                                             pb::getCurrentSprintBranchReply* r) {
  return answer("CurrentSprintBranch", *q, sprint, r);
}
grpc::Status FakeDevops::PipelineList(grpc::ServerContext*, const pb::PipelineListRequest* q,
                                      pb::PipelineListReplay* r) {
  return answer("PipelineList", *q, pipelines, r);
}

grpc::Status FakeDevops::EnvironmentStatus(grpc::ServerContext*, const pb::EnvironmentStatusRequest* request,
                                           pb::EnvironmentStatusReplay* reply) {
  grpc::Status status = record("EnvironmentStatus", *request);
  // An action other than exactly "TOGGLE", an empty one included, gets statusLog.
  if (status.ok()) reply->set_log(request->action() == "TOGGLE" ? toggleLog : statusLog);
  return status;
}

}  // namespace vorla::test
