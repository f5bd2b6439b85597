/*
 * Runs the three regeneration commands through one flow that collects the answers, fills a job and
 * submits it. The public commands differ only in the kind they pass to regenerate, which decides
 * the pipeline, the container and design questions, and the flag set in the job. Nothing is
 * submitted before the final confirmation.
 */
#include "jobs/regeneration.h"

#include "choosers/answered.h"
#include "choosers/cluster_environ.h"
#include "choosers/micro_chooser.h"
#include "console/io.h"
#include "util/sanitize.h"
#include "jobs/job_members.h"
#include "jobs/job_questions.h"
#include "jobs/pipeline_args.h"
#include "jobs/preparation.h"
#include "jobs/submit_job.h"

namespace vorla::jobs {
namespace {

// The line before the design question in int; empty: no design question.
std::string designLine(Regeneration kind, const Istanza& micro) {
  std::string line;
  if (kind == Regeneration::ConfigMap) line = "You are going to regenerate the configmap to ";
  if (kind == Regeneration::VirtualService) line = "You are going to regenerate the virtual service for ";
  // Metadata matches neither case and returns the empty line, which makes regenerate skip the
  // design question.
  if (line.empty()) return line;
  line.append(micro.Microserv).append(" on cluster ").append(micro.Cluster);
  return line;
}

}  // namespace

void regenerate(LoginRes loginres, Regeneration kind, choosers::Answers* answers) {
  namespace answer = choosers::answer;
  const bool configMap = kind == Regeneration::ConfigMap;
  Cluster cluster = choosers::ChooseCluster(loginres.Token, answers);
  EnviroStruc env = choosers::chooseEnviron(loginres, cluster.Nome, true, answers);
  // Needs both answers above, and has to be set before the cluster is passed to the microservice
  // question and to the job members.
  cluster.Dominio = jobDomain(cluster, env);
  // A regeneration builds nothing: the pipelines offered are those that do not build.
  std::string pipeCode = "DEP";
  // A configmap keeps the fixed code "DEP" and the environment's own SwBuild, which is tested
  // again for the container question. For the other kinds SwBuild must be cleared before
  // GetPipelinesList gets env, and the "0" also reaches fillEnvironmentMembers.
  if (!configMap) {
    env.SwBuild = "0";
    pipeCode = GetPipelinesList(loginres, env, answers);
  }
  const Istanza micro = choosers::chooseMicro(loginres.Token, cluster, "deploy", false, answers);
  // Runs for all three kinds, although only the configmap job carries the branch.
  const std::string sprintBranch = teamAndSprintBranch(loginres, micro);
  // A configmap may come with containers; none at all is a valid answer.
  std::vector<Docker> containers;
  // Metadata never gets here, and neither does a virtual service: containers belong to the
  // configmap job alone.
  if (configMap && env.SwBuild == "1")
    containers = chooseContainers(loginres, micro.Microserv, false, answers);
  bool publishAndDeploy = false;
  const std::string line = designLine(kind, micro);
  // publishAndDeploy stays false outside int, so the job asks for a design to be published only
  // after a yes to this question.
  if (env.CodiceEnv == "int" && !line.empty()) {
    io::out() << "\n" << util::shownLine(line) << "\n";
    publishAndDeploy = choosers::answeredConfirm(answers, answer::kPublishDesign,
                                                 "Do you want to publish the design?");
  }
  // The last question: a refusal ends the run here, before the job is put together or sent.
  choosers::answeredConfirmOrBye(answers, answer::kYes, "Are you sure to proceed");
  choosers::printRerunLine(answers);

  PipelineArgs job;
  fillSessionMembers(job, loginres);
  fillEnvironmentMembers(job, loginres, cluster, env);
  job.Istanza = instanceName(cluster, env, loginres.Team, micro);
  job.Cluster = cluster.Nome;
  job.PipeCode = pipeCode;
  job.Microservice = micro.Microserv;
  job.DoPublishAndDeploy = publishAndDeploy;
  std::string notice;
  // Each kind sets just its own regeneration flag. The configmap case also adds the branch and
  // containers, and its notice leaves out the pipeline code because that is fixed.
  switch (kind) {
    case Regeneration::Metadata:
      job.DoMetadataRegen = true;
      notice = regenerationNotice(pipeCode, micro.Microserv, loginres.Email);
      break;
    case Regeneration::ConfigMap:
      job.DoConfigMapRegen = true;
      job.SprintBranch = sprintBranch;
      job.Docker = containers;
      notice = configMapNotice(micro.Microserv, loginres.Email);
      break;
    case Regeneration::VirtualService:
      job.DoVirtualServiceRegen = true;
      notice = regenerationNotice(pipeCode, micro.Microserv, loginres.Email);
      break;
  }
  // Does not return, so the flow ends here for each kind.
  submitJob(toJson(job), loginres, notice);
}

}  // namespace vorla::jobs

namespace vorla {

// The session is taken by value and moved on, as nothing here needs it afterwards.
void MetadataRegen(LoginRes loginres, bool /*verbose*/, choosers::Answers* answers) {
  jobs::regenerate(std::move(loginres), jobs::Regeneration::Metadata, answers);
}

void ConfigMapRegen(LoginRes loginres, bool /*verbose*/, choosers::Answers* answers) {
  jobs::regenerate(std::move(loginres), jobs::Regeneration::ConfigMap, answers);
}

void VirtualServiceRegen(LoginRes loginres, bool /*verbose*/, choosers::Answers* answers) {
  jobs::regenerate(std::move(loginres), jobs::Regeneration::VirtualService, answers);
}

}  // namespace vorla
