/*
 * Queues the merge of a microservice's sprint branch into master, based on what the devops server
 * reports as its QA build. The command picks the microservice, settles team and branch, reads the
 * QA build through readQaBuild and shows it for confirmation. Only then does it fill a
 * PipelineArgs record and submit its JSON.
 */
#include "jobs/merge_to_master.h"

#include "choosers/answered.h"
#include "choosers/lookup_failure.h"
#include "choosers/micro_chooser.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"
#include "devops/grpc_client.h"
#include "jobs/job_members.h"
#include "jobs/job_questions.h"
#include "jobs/pipeline_args.h"
#include "jobs/preparation.h"
#include "jobs/submit_job.h"

namespace vorla::jobs {

QaBuild readQaBuild(const std::string& microservice, const std::string& tenant,
                    const std::string& cluster) {
  pb::TagQualityRequest request;
  request.set_microservice(microservice);
  request.set_monolith("0");
  request.set_tenant(tenant);
  request.set_cluster(cluster);
  pb::TagQualityReplay reply;
  const grpc::Status status = devops::call(&pb::qzToolService::Stub::TagQuality, request, reply);
  QaBuild build;
  if (!status.ok()) {
    const std::string text = devops::errorText(status);
    io::out() << text << "\n" << text << "\n";
    return build;
  }
  for (const auto& row : reply.tags()) {
    std::string problem;
    // Each readable tag replaces the containers of the one before, while a row is added either
    // way. With three tags of which the second is unreadable, there are three rows and the
    // containers of the third.
    if (auto containers = parseDeployDetails(row.tag(), problem))
      build.containers = std::move(*containers);
    else
      io::out() << util::shownText(problem) << "\n";
    build.rows.push_back({row.docker(), row.gitrepo(), row.istanza(), row.versione()});
  }
  return build;
}

}  // namespace vorla::jobs

namespace vorla {

void MergeToMaster(LoginRes loginres, choosers::Answers* answers) {
  using namespace jobs;
  const Istanza micro = choosers::chooseMicro(loginres.Token, Cluster{}, "promoteToMasterMs", false, answers);
  // Has to come before fillSessionMembers, since it may put another group's team into loginres and
  // the job takes its team from there.
  const std::string sprintBranch = teamAndSprintBranch(loginres, micro);
  const std::string tenant = choosers::firstTenant(loginres);
  io::out() << "\n";
  const QaBuild qa = readQaBuild(micro.Microserv, tenant, micro.Cluster);
  // Containers are set only in a loop pass that also adds a row, so passing this check means that
  // qa.rows has a first entry for front() below. A failed call and a reply without tags both end
  // here.
  if (qa.containers.empty()) {
    io::out() << "There is no QA version for " << util::shownLine(micro.Microserv) << "\n\n\n";
    exitProcess(1);
  }
  // The version and instance are the first row's, the containers the last readable row's.
  const QaDetail& first = qa.rows.front();
  io::out() << "\nThe Microservice is deployed in QA with the version: " << util::shownLine(first.VersioneMS)
            << "\n\nBuild Details:\n"
            << buildDetailsTable(qa.containers) << "\n";
  choosers::answeredConfirmOrBye(answers, choosers::answer::kYes,
                                 "I am going to promote the microservices: " + micro.Microserv +
                                     ". Are you sure?");
  choosers::printRerunLine(answers);

  // No environment is chosen in this command, so fillEnvironmentMembers is not called. The version
  // and containers shown above are for the user's decision and are not copied into the job.
  PipelineArgs job;
  fillSessionMembers(job, loginres);
  job.PipeCode = "MTM";
  job.Microservice = micro.Microserv;
  job.Cluster = micro.Cluster;
  job.DoMergeToMaster = true;
  job.Istanza = first.Istanza;
  job.SprintBranch = sprintBranch;
  submitJob(toJson(job), loginres, mergeToMasterNotice(micro.Microserv, loginres.Email));
}

}  // namespace vorla
