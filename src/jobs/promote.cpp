#include "jobs/promote.h"

#include <algorithm>

#include "choosers/answered.h"
#include "choosers/cluster_environ.h"
#include "choosers/docker_tag.h"
#include "choosers/env_status.h"
#include "choosers/lookup_failure.h"
#include "choosers/micro_chooser.h"
#include "console/io.h"
#include "util/sanitize.h"
#include "util/strings.h"
#include "jobs/job_members.h"
#include "jobs/job_questions.h"
#include "jobs/pipeline_args.h"
#include "jobs/preparation.h"
#include "jobs/promote_version.h"
#include "jobs/submit_job.h"
#include "session/environment.h"
#include "session/flag_map.h"

namespace vorla::jobs {
namespace {

// What the questions of a promote decided.
struct PromotePlan {
  Cluster cluster;
  EnviroStruc env;
  Istanza micro;
  std::string sprintBranch;
  std::vector<Docker> containers;
  std::string pipeCode;
  std::string version;
  bool publishAndDeploy = false;
  bool migrateInt = false;
};

PipelineArgs promoteJob(const PromotePlan& plan, const LoginRes& s, bool app) {
  PipelineArgs job;
  fillSessionMembers(job, s);
  fillEnvironmentMembers(job, s, plan.cluster, plan.env);
  job.Istanza = instanceName(plan.cluster, plan.env, s.Team, plan.micro);
  job.PipeCode = plan.pipeCode;
  job.Cluster = plan.cluster.Nome;
  job.Microservice = plan.micro.Microserv;
  job.CanaryProduction = canaryProduction(canaryEntry(flagMap()));
  job.SprintBranch = plan.sprintBranch;
  job.Versione = plan.version;
  job.Docker = plan.containers;
  job.DoPublishAndDeploy = plan.publishAndDeploy;
  if (app) {
    // An app is promoted where it is: no namespace, source cluster or migration.
    job.DoRefapp = true;
  } else {
    job.Namespace = util::lowerAscii(plan.env.CodiceEnv + "-" + s.Team);
    job.ClusterSource = s.Stage;
    job.MigrateInt = plan.migrateInt;
  }
  return job;
}

std::string buildAndDeployLine(const Istanza& micro) {
  return "You are going to build and deploy " + util::shownLine(micro.Microserv) + " on cluster " +
         util::shownLine(micro.Cluster);
}

// Further clusters of an int build: listed, and the job migrates to them.
bool announceFurtherClusters(const Istanza& micro) {
  if (micro.Clus.empty()) return false;
  std::ostream& out = io::out();
  out << "\n" << buildAndDeployLine(micro) << "\n"
      << "Below the list of the clusters where i will eventually migrate the same build automatically\n";
  for (const auto& name : micro.Clus) out << " * " << util::shownLine(name) << "\n";
  out << "\n";
  return true;
}

}  // namespace

std::string versionInstance(const Cluster& cluster, const EnviroStruc& env, const std::string& team,
                            const Istanza& micro) {
  return cluster.Nome + "-" + env.CodiceEnv + "-" + util::lowerAscii(team) + "-" + micro.Nome;
}

std::string fixedPipelineCode(const std::string& codiceEnv) {
  if (codiceEnv == "qa") return "DEP";
  if (codiceEnv == "int") return "BDEP";
  return "";
}

std::string masterBuildWarning() {
  return "\n   !!! Warning " + std::string(40, '*') + "\n\n" +
         "   YOU WILL SEE THE PROMOTED TO MASTER BUILD ONLY\n\n   " + std::string(48, '*') +
         " !!!\n\n";
}

// The promote flow; an app promotion (app) lists the server's apps, always
// asks about the design and queues a job marked as an app.
static void promoteFlow(LoginRes loginres, bool hotfix, bool app, choosers::Answers* answers) {
  namespace answer = choosers::answer;
  PromotePlan plan;
  // The cluster, with a warning where only master builds can be seen.
  plan.cluster = choosers::ChooseCluster(loginres.Token, answers);
  if (plan.cluster.Profile == 2) io::out() << masterBuildWarning();
  // The stage and the domain the microservice gets there.
  plan.env = choosers::chooseEnviron(loginres, plan.cluster.Nome, false, answers);
  plan.cluster.Dominio = jobDomain(plan.cluster, plan.env);
  // A hotfix always builds.
  if (hotfix) plan.env.SwBuild = "1";
  const bool building = plan.env.SwBuild == "1";
  // The microservice, and the team and sprint branch of its group.
  plan.micro = choosers::chooseMicro(loginres.Token, plan.cluster, "deploy", app, answers);
  plan.sprintBranch = teamAndSprintBranch(loginres, plan.micro);
  // Someone is working in the stage: go on only when the user insists.
  if (choosers::getEnvStatus(loginres, plan.cluster.Nome, plan.micro.Microserv, plan.env.CodiceEnv) == "1")
    choosers::answeredConfirmOrBye(answers, answer::kIgnoreLock,
                                   "This environment is LOCKED, do you want to proceed anyway",
                                   "The environment is locked");
  // The containers to build.
  if (building) plan.containers = chooseContainers(loginres, plan.micro.Microserv, true, answers);
  // The pipeline.
  const std::string& stage = plan.env.CodiceEnv;
  plan.pipeCode = (stage == "uat" || stage == "prod") ? GetPipelinesList(loginres, plan.env, answers)
                                                      : fixedPipelineCode(stage);
  // A hotfix builds from the branch of a tag; a promotion names the build to move.
  if (building && hotfix) {
    plan.sprintBranch =
        choosers::chooseMsHotFixBranchTag(loginres, plan.containers.front().Nome, answers).branch;
  } else if (!building) {
    plan.version = ChoosePromoteVersion(
        loginres, versionInstance(plan.cluster, plan.env, loginres.Team, plan.micro), stage,
        plan.cluster.Nome, answers);
  }
  if (app) {
    // Every stage of an app may publish its design.
    io::out() << "\nYou are going to promote the app " << util::shownLine(plan.micro.Microserv) << " on cluster "
              << util::shownLine(plan.micro.Cluster) << "\n";
    plan.publishAndDeploy = choosers::answeredConfirm(answers, answer::kPublishDesign,
                                                      "Do you need to publish the design?");
  } else if (stage == "int") {
    // An int build: where it goes, and whether the design is published.
    plan.migrateInt = announceFurtherClusters(plan.micro);
    io::out() << "\n" << buildAndDeployLine(plan.micro) << "\n";
    plan.publishAndDeploy = choosers::answeredConfirm(answers, answer::kPublishDesign,
                                                      "Do you need to publish the design?");
  }
  choosers::answeredConfirmOrBye(answers, answer::kYes, "Are you sure to proceed");
  choosers::printRerunLine(answers);
  submitJob(toJson(promoteJob(plan, loginres, app)), loginres,
            promoteNotice(plan.pipeCode, plan.micro.Microserv, containersText(plan.containers),
                          loginres.Email));
}

}  // namespace vorla::jobs

namespace vorla {

void Promote(LoginRes loginres, bool /*verbose*/, bool hotfix, choosers::Answers* answers) {
  jobs::promoteFlow(std::move(loginres), hotfix, false, answers);
}

void PromoteApp(LoginRes loginres, bool /*verbose*/, bool hotfix, choosers::Answers* answers) {
  jobs::promoteFlow(std::move(loginres), hotfix, true, answers);
}

}  // namespace vorla

