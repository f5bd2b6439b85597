/*
 * Fetches containers or tags from the server, shows them as a searchable list and returns the
 * entry at the chosen index. For containers, dockerRows sets the one row order that both the list
 * and the lookup use, so an index from the one fits the other. A hotfix branch name is put
 * together from the team and build of a chosen tag.
 */
#include "choosers/docker_tag.h"

#include "choosers/answered.h"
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
  // The stop row shifts the dockers by one: reply entry 0 is row 1 with swMulti and row 0 without.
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

Docker chooseDockerFromList(const LoginRes& session, const std::string& microservice, bool swMulti,
                            Answers* answers) {
  pb::getDockerListRequest request;
  request.set_token(session.Token);
  request.set_microservice(microservice);
  request.set_tenant(firstTenant(session));
  pb::getDockerListReply reply;
  checkCall(devops::call(&pb::qzToolService::Stub::DockerList, request, reply));
  // This must get the same swMulti as the list below, or the chosen index would point at a
  // neighbouring row.
  const auto rows = dockerRows(reply, swMulti);
  // With swMulti the stop row is present even when the reply is empty, so this can end only a
  // single choice.
  if (rows.empty()) endOnMissing("There are no dockers");
  // Every given container taken: the choice ends here.
  if (swMulti && answers && answers->everyGivenTaken(answer::kContainer))
    return Docker{rows[0].nome(), rows[0].gitrepo(), false};
  // A firstNamed of 1 keeps the stop row from matching a given name and from being recorded. With
  // containers a and b given and swMulti set, the first call returns a, the second b, and the
  // third returns the stop row above without reaching this question.
  const pb::docker& chosen =
      rows[answeredRow(dockerSelectList(reply, swMulti), answers, answer::kContainer, "container",
                       swMulti ? 1 : 0)];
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

pb::tagListDetail chooseMsTagItem(const LoginRes& session, const std::string& docker,
                                  Answers* answers) {
  pb::tagListDockerRequest request;
  request.set_docker(docker);
  request.set_tenant(firstTenant(session));
  pb::tagListDockerReply reply;
  checkCall(devops::call(&pb::qzToolService::Stub::TagListDocker, request, reply));
  if (reply.taglistdetails().empty()) endOnMissing("There are no tags for " + docker);
  const size_t chosen = answeredRow(tagSelectList(reply), answers, answer::kTag, "tag");
  // The entry is returned as a copy, since reply ends with this function.
  return reply.taglistdetails(static_cast<int>(chosen));
}

// Team core and build 1.4.2 give core-1.4.2-bld-HOTFIX.
std::string hotfixBranchName(const pb::tagListDetail& tag) {
  return tag.team() + "-" + tag.build() + "-bld" + "-HOTFIX";
}

HotfixBranchTag chooseMsHotFixBranchTag(const LoginRes& session, const std::string& docker,
                                        Answers* answers) {
  // One question feeds both fields, so the branch and the tag come from the same row.
  const pb::tagListDetail tag = chooseMsTagItem(session, docker, answers);
  return {hotfixBranchName(tag), tag.name()};
}

}  // namespace vorla::choosers
