/*
 * Settles the parts of a job that need a server lookup or a choice by the user, before the command
 * fills its job record. The functions work on the command's session, and teamAndSprintBranch may
 * change it, so it has to run before code that reads session.Team.
 */
#include "jobs/job_questions.h"

#include <algorithm>

#include "choosers/answered.h"
#include "choosers/docker_tag.h"
#include "choosers/lookup_failure.h"
#include "choosers/sprint_branch.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "console/select_list.h"
#include "devops/grpc_client.h"

namespace vorla::jobs {

// Only Team is replaced, Gruppo stays the user's own. A later GetPipelinesList therefore still
// asks for the pipelines of the user's group, even when the microservice belongs to another one.
std::string teamAndSprintBranch(LoginRes& session, const Istanza& micro) {
  if (session.Gruppo == micro.Group) return session.CurrentSprintBranchMs.CurrentBranch;
  const choosers::CurrentSprint sprint = choosers::getCurrentSprintBranch(micro.Group, session.Token);
  session.Team = sprint.team;
  return sprint.branch;
}

std::vector<Docker> chooseContainers(const LoginRes& session, const std::string& microservice,
                                     bool requireOne, choosers::Answers* answers) {
  std::vector<Docker> chosen;
  for (;;) {
    Docker docker = choosers::chooseDockerFromList(session, microservice, true, answers);
    if (docker.GitRepo == choosers::kStopGitRepo) {
      if (!chosen.empty() || !requireOne) return chosen;
      io::out() << "There are no containers chosen\n";
      // Ended input would choose the stop row again and again.
      if (io::inputEnded()) {
        io::out() << "The input has ended: nothing was queued\n";
        exitProcess(1);
      }
      continue;
    }
    // Containers count as the same by Nome alone; a second pick with another GitRepo but an equal
    // name is still refused.
    const bool already = std::any_of(chosen.begin(), chosen.end(),
                                     [&](const Docker& d) { return d.Nome == docker.Nome; });
    if (already) {
      io::out() << "Item already choosed\n";
      continue;
    }
    docker.DoBuild = true;
    chosen.push_back(std::move(docker));
  }
}

std::string GetPipelinesList(const LoginRes& session, const EnviroStruc& env,
                             choosers::Answers* answers) {
  pb::PipelineListRequest request;
  request.set_gruppo(session.Gruppo);
  request.set_swbuild(env.SwBuild);
  request.set_tenant(choosers::firstTenant(session));
  pb::PipelineListReplay reply;
  const grpc::Status status = devops::call(&pb::qzToolService::Stub::PipelineList, request, reply);
  if (!status.ok()) {
    const std::string text = devops::errorText(status);
    io::out() << text << "\n" << text << "\n";
    // Dropping whatever the reply holds sends a failed call into the same empty-list ending as a
    // server without pipelines.
    reply.clear_pipelines();
  }
  if (reply.pipelines().empty()) choosers::endOnMissing("There are no pipelines");

  console::SelectList list;
  list.label = "Choose a pipeline";
  list.chosenCaption = "Description:";
  list.detailsTitle = "Pipelines";
  for (const auto& p : reply.pipelines())
    list.rows.push_back({p.description(), p.description(), p.description(),
                         {{"Code:", p.code()}, {"Description:", p.description()}}});
  const size_t chosen = choosers::answeredRow(list, answers, choosers::answer::kPipeline, "pipeline");
  // Rows were added one per pipeline in reply order, so the row index is also the pipeline index:
  // row 2 gives the code of pipelines(2).
  return reply.pipelines(static_cast<int>(chosen)).code();
}

}  // namespace vorla::jobs
