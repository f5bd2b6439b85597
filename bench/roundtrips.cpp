// The bare cost of a promote's round trips: the same devops calls and REST
// posts a promote into qa makes, without questions, lists or login screens.
// Built and run by bench/promote.sh against the platform simulator.
//   roundtrips <grpc target> <api base> <bearer token> <tenant> <chat base>
#include <iostream>

#include "devops/grpc_client.h"
#include "net/http_client.h"

using namespace vorla;

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: roundtrips TARGET API TOKEN TENANT CHAT\n";
    return 2;
  }
  const std::string api = argv[2], token = argv[3], tenant = argv[4], chat = argv[5];
  GrpcClientInst.GrpcClient = devops::openChannel(argv[1]);

  pb::getClusterListRequest clusters;
  clusters.set_token(token);
  pb::getClusterListReply clusterReply;
  grpc::Status s = devops::call(&pb::qzToolService::Stub::ClusterList, clusters, clusterReply);
  if (!s.ok() || clusterReply.clusters().empty()) return std::cerr << devops::errorText(s) << "\n", 1;
  const auto& cluster = clusterReply.clusters(0);

  pb::getEnvironListRequest environs;
  environs.set_cluster(cluster.cluster());
  environs.set_tenant(tenant);
  pb::getEnvironListReply environReply;
  s = devops::call(&pb::qzToolService::Stub::EnvironList, environs, environReply);

  pb::getMicroserviceListRequest micros;
  micros.set_token(token);
  micros.set_clusternome(cluster.cluster());
  micros.set_swaction("deploy");
  pb::getMicroserviceListReply microReply;
  if (s.ok()) s = devops::call(&pb::qzToolService::Stub::MicroserviceList, micros, microReply);

  pb::EnvironmentStatusRequest status;
  status.set_cluster(cluster.cluster());
  status.set_enviro("qa");
  status.set_tenant(tenant);
  pb::EnvironmentStatusReplay statusReply;
  if (s.ok()) s = devops::call(&pb::qzToolService::Stub::EnvironmentStatus, status, statusReply);
  if (!s.ok()) return std::cerr << devops::errorText(s) << "\n", 1;

  const net::Fields json = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}};
  for (const char* path : {"/api/v4/devops/promoteVersionList", "/api/v4/devops/setJob"}) {
    const auto reply = net::send({"POST", api + path, json, "{}", std::nullopt});
    if (!reply.ok()) return std::cerr << reply.error() << "\n", 1;
  }
  const auto notice = net::send({"POST", chat + "/botbench/sendMessage?chat_id=1&text=bench", {}, "", std::nullopt});
  if (!notice.ok()) return std::cerr << notice.error() << "\n", 1;
  return 0;
}
