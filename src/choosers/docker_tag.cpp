#include "choosers/docker_tag.h"

#include "choosers/lookup_failure.h"
#include "devops/grpc_client.h"

namespace vorla::choosers {
namespace {

// The docker rows in list order, the stop row first with swMulti.
std::vector<pb::docker> dockerRows(const pb::getDockerListReply& reply, bool swMulti) {
  std::vector<pb::docker> rows;
  if (swMulti) {
    pb::docker stop;
    stop.set_nome(" --- Stop Choosing Dockers --- ");
    stop.set_gitrepo(kStopGitRepo);
    rows.push_back(stop);
  }
  rows.insert(rows.end(), reply.dockers().begin(), reply.dockers().end());
  return rows;
}

}  // namespace

console::SelectList dockerSelectList(const pb::getDockerListReply& reply, bool swMulti) {
  console::SelectList list;
  list.label = "Choose a docker";
  list.chosenCaption = "Docker:";
  list.detailsTitle = "Docker";
  list.pageSize = 8;
  list.searchable = true;
  for (const auto& d : dockerRows(reply, swMulti))
    list.rows.push_back({d.nome(), d.nome(), d.descrizione(),
                         {{"Name:", d.nome()}, {"Description:", d.descrizione()}}});
  return list;
}

Docker chooseDockerFromList(const LoginRes& session, const std::string& microservice, bool swMulti) {
  pb::getDockerListRequest request;
  request.set_token(session.Token);
  request.set_microservice(microservice);
  request.set_tenant(firstTenant(session));
  pb::getDockerListReply reply;
  checkCall(devops::call(&pb::qzToolService::Stub::DockerList, request, reply));
  const auto rows = dockerRows(reply, swMulti);
  if (rows.empty()) endOnMissing("There are no dockers");
  const pb::docker& chosen = rows[console::selectFromList(dockerSelectList(reply, swMulti))];
  return Docker{chosen.nome(), chosen.gitrepo(), false};
}

console::SelectList tagSelectList(const pb::tagListDockerReply& reply) {
  console::SelectList list;
  list.label = "Choose a Tag";
  list.chosenCaption = "Name:";
  list.detailsTitle = "Choose Tag";
  list.pageSize = 8;
  list.searchable = true;
  for (const auto& t : reply.taglistdetails())
    list.rows.push_back({t.name(), t.name(), t.name(),
                         {{"Version:", t.build()},
                          {"Sprint:", t.sprint()},
                          {"Release Note:", t.releasenote(), "\n"}}});
  return list;
}

pb::tagListDetail chooseMsTagItem(const LoginRes& session, const std::string& docker) {
  pb::tagListDockerRequest request;
  request.set_docker(docker);
  request.set_tenant(firstTenant(session));
  pb::tagListDockerReply reply;
  checkCall(devops::call(&pb::qzToolService::Stub::TagListDocker, request, reply));
  if (reply.taglistdetails().empty()) endOnMissing("There are no tags for " + docker);
  const size_t chosen = console::selectFromList(tagSelectList(reply));
  return reply.taglistdetails(static_cast<int>(chosen));
}

std::string hotfixBranchName(const pb::tagListDetail& tag) {
  return tag.team() + "-" + tag.build() + "-bld" + "-HOTFIX";
}

HotfixBranchTag chooseMsHotFixBranchTag(const LoginRes& session, const std::string& docker) {
  const pb::tagListDetail tag = chooseMsTagItem(session, docker);
  return {hotfixBranchName(tag), tag.name()};
}

}  // namespace vorla::choosers
