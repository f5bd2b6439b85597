/*
 * Walks the user from a cluster to the live log of one container. Each choice narrows the next:
 * the cluster leads to environment and microservice, and the microservice to its team and
 * containers. The log request is built and sent only after the confirmation, so leaving earlier
 * opens no log stream.
 */
#include "devops_ops/deployment_log.h"

#include <algorithm>

#include "choosers/answered.h"
#include "choosers/cluster_environ.h"
#include "choosers/docker_tag.h"
#include "choosers/lookup_failure.h"
#include "choosers/micro_chooser.h"
#include "choosers/sprint_branch.h"
#include "console/process_exit.h"
#include "console/shared_line.h"
#include "devops_ops/pod_log_follow.h"

namespace vorla::devops_ops {
namespace {

// The session's team, or the team of the microservice's group when the user
// belongs to another group.
std::string teamFor(const LoginRes& session, const Istanza& micro) {
  if (session.Gruppo == micro.Group) return session.Team;
  // Reached only when the groups differ; a microservice of the user's own group needs no branch
  // lookup.
  return choosers::getCurrentSprintBranch(micro.Group, session.Token).team;
}

}  // namespace

std::vector<Docker> chooseDockers(const LoginRes& session, const std::string& microservice,
                                  choosers::Answers* answers) {
  std::vector<Docker> chosen;
  for (;;) {
    Docker docker = choosers::chooseDockerFromList(session, microservice, true, answers);
    // The stop row is known by its GitRepo value and tested before the duplicate check, so it
    // never enters the list. Choosing A, B, A and then stop returns A, B: the order of first
    // choice is kept, and DeploymentLog relies on it when it takes the front.
    if (docker.GitRepo == choosers::kStopGitRepo) return chosen;
    // Two entries count as the same docker when their Nome matches, whatever their other fields
    // hold.
    const bool known = std::any_of(chosen.begin(), chosen.end(),
                                   [&](const Docker& d) { return d.Nome == docker.Nome; });
    if (known) console::writeShared("Item already choosed\n");
    else chosen.push_back(std::move(docker));
  }
}

}  // namespace vorla::devops_ops

namespace vorla {

void DeploymentLog(LoginRes loginres, choosers::Answers* answers) {
  using namespace devops_ops;
  const Cluster cluster = choosers::ChooseCluster(loginres.Token, answers);
  const EnviroStruc env = choosers::chooseEnviron(loginres, cluster.Nome, true, answers);
  const Istanza micro = choosers::chooseMicro(loginres.Token, cluster, "deploy", false, answers);
  const std::string team = teamFor(loginres, micro);
  const std::vector<Docker> dockers = chooseDockers(loginres, micro.Microserv, answers);
  // Empty when the stop row was the first answer; leaving here also keeps dockers.front() below
  // valid.
  if (dockers.empty()) {
    console::writeShared("\nThere are no containers chosen\n\nBye\n\n");
    exitProcess(0);
  }
  // Following a log changes nothing: no line to run it again.
  choosers::answeredConfirmOrBye(answers, choosers::answer::kYes,
                                 "Do you want to proceed - To stop the log stream, press [ctrl]+c");

  // Only the first docker's log is followed.
  pb::podLogStreamRequest request;
  request.set_cluster(cluster.Nome);
  request.set_enviro(env.CodiceEnv);
  request.set_team(team);
  request.set_microservice(micro.Microserv);
  request.set_tenant(choosers::firstTenant(loginres));
  request.set_docker(dockers.front().Nome);
  followPodLog(request);
}

}  // namespace vorla
