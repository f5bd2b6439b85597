/*
 * Fetches the cluster's microservices, lets a ready answer or the user pick one, and turns the
 * picked row into an Istanza. The list gets one row per reply entry in reply order, so the index
 * from answeredRow is also the index into the reply.
 */
#include "choosers/micro_chooser.h"

#include "choosers/answered.h"
#include "choosers/lookup_failure.h"
#include "console/spinner.h"
#include "devops/grpc_client.h"

namespace vorla::choosers {

// Sorting or filtering the rows here would make chooseMicro return the wrong microservice, since
// it uses the row number on the reply.
console::SelectList microSelectList(const pb::getMicroserviceListReply& reply) {
  console::SelectList list;
  list.label = "Choose a Microservice";
  list.chosenCaption = "Microservice:";
  list.detailsTitle = "Microservice";
  list.pageSize = 8;
  list.searchable = true;
  for (const auto& m : reply.microservices())
    list.rows.push_back({m.microserv(), m.nome(), m.microserv(),
                         {{"Nome:", m.nome()}, {"Microserv:", m.microserv()}, {"Description:", m.descr()}}});
  return list;
}

// NomeRefapp is not filled and stays empty.
Istanza toIstanza(const pb::microservices& row) {
  Istanza micro;
  micro.Nome = row.nome();
  micro.Microserv = row.microserv();
  micro.Cluster = row.cluster();
  micro.ProjectID = row.projectid();
  micro.Group = row.group();
  for (const auto& c : row.clusters()) micro.Clus.push_back(c.cluster());
  return micro;
}

Istanza chooseMicro(const std::string& token, const Cluster& cluster, const std::string& swAction,
                    bool swRefapp, Answers* answers) {
  pb::getMicroserviceListRequest request;
  request.set_token(token);
  request.set_clusternome(cluster.Nome);
  request.set_clusterprofiledescr(cluster.ProfileDescr);
  request.set_clusterprofile(cluster.Profile);
  request.set_swaction(swAction);
  request.set_swrefapp(swRefapp);
  pb::getMicroserviceListReply reply;
  console::Spinner spinner;
  spinner.start();
  const grpc::Status status = devops::call(&pb::qzToolService::Stub::MicroserviceList, request, reply);
  // Stopped before checkCall, which may print the error and end the process.
  spinner.stop();
  checkCall(status);
  if (reply.microservices().empty()) endOnMissing("There are no microservices");
  // Both branches show the same list; swRefapp selects the answer's name and the noun.
  const size_t chosen = swRefapp ? answeredRow(microSelectList(reply), answers, answer::kApp, "app")
                                 : answeredRow(microSelectList(reply), answers, answer::kMs, "microservice");
  return toIstanza(reply.microservices(static_cast<int>(chosen)));
}

}  // namespace vorla::choosers
