/*
 * Asks the server for clusters or environments, turns the reply into a list, lets answeredRow pick
 * a row, and converts the reply entry at the same index into a record. The index fits both because
 * each list builder adds one row per entry, in reply order, with nothing before them. A failed
 * call or an empty reply ends the run before the question is put.
 */
#include "choosers/cluster_environ.h"

#include "choosers/answered.h"
#include "choosers/lookup_failure.h"
#include "devops/grpc_client.h"

namespace vorla::choosers {

// A row added, dropped or sorted here would shift the index that ChooseCluster uses on the reply.
console::SelectList clusterSelectList(const pb::getClusterListReply& reply) {
  console::SelectList list;
  list.label = "Choose a cluster";
  list.chosenCaption = "ClusterDescr:";
  for (const auto& c : reply.clusters())
    list.rows.push_back({c.clusterdescr(), c.clusterdescr(), c.clusterdescr(), {}});
  return list;
}

Cluster toCluster(const pb::clusters& row) {
  Cluster c;
  c.Nome = row.cluster();
  c.Customer = row.customer();
  c.Profile = row.profile();
  c.ProfileDescr = row.profiledescr();
  c.DominioProd = row.dominioprod();
  c.DominioStage = row.dominiostage();
  c.AccessToken = row.accesstoken();
  c.Ambiente = row.ambiente();
  c.RefappCustomerID = row.refappcustomerid();
  return c;
}

Cluster ChooseCluster(const std::string& token, Answers* answers) {
  pb::getClusterListRequest request;
  request.set_token(token);
  pb::getClusterListReply reply;
  checkCall(devops::call(&pb::qzToolService::Stub::ClusterList, request, reply));
  if (reply.clusters().empty()) endOnMissing("There are no clusters");
  const size_t chosen = answeredRow(clusterSelectList(reply), answers, answer::kCluster, "cluster");
  return toCluster(reply.clusters(static_cast<int>(chosen)));
}

console::SelectList environSelectList(const pb::getEnvironListReply& reply) {
  console::SelectList list;
  list.label = "Choose an Environment";
  list.chosenCaption = "Environment:";
  for (const auto& e : reply.environlists())
    list.rows.push_back({e.descenv(), e.descenv(), e.descenv(), {}});
  return list;
}

EnviroStruc toEnviroStruc(const pb::environList& row) {
  // The values fill EnviroStruc by position, so their order must match its fields. Protobuf adds
  // the underscore to namespace_ because the bare word is a C++ keyword.
  return EnviroStruc{row.codiceenv(), row.namespace_(), row.descenv(), row.swbuild(),
                     row.swprodstage()};
}

EnviroStruc chooseEnviron(const LoginRes& session, const std::string& clusterName,
                          bool showIntegration, Answers* answers) {
  pb::getEnvironListRequest request;
  request.set_cluster(clusterName);
  request.set_tenant(firstTenant(session));
  // With cluster GKE and session stage S1, showIntegration sends GKE as the stage; without it S1
  // is sent.
  request.set_stage(showIntegration ? clusterName : session.Stage);
  pb::getEnvironListReply reply;
  checkCall(devops::call(&pb::qzToolService::Stub::EnvironList, request, reply));
  if (reply.environlists().empty()) endOnMissing("There are no environments");
  const size_t chosen =
      answeredRow(environSelectList(reply), answers, answer::kEnv, "environment");
  return toEnviroStruc(reply.environlists(static_cast<int>(chosen)));
}

}  // namespace vorla::choosers
