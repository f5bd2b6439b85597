#pragma once
// The members of a job record that come from the session and from the chosen
// environment, shared by every command that queues a PipelineArgs job.
#include "choosers/records.h"
#include "jobs/pipeline_args.h"
#include "session/login_res.h"

namespace vorla::jobs {

// What every job carries from the session: the clean user name, the team (as
// the command holds it), email, first tenant, chat and git host members.
void fillSessionMembers(PipelineArgs& job, const LoginRes& session);

// What a job that deploys into an environment adds: the environment code, the
// platform environment, the domain of the cluster record and the platform,
// issue tracker and cloud members of the session.
void fillEnvironmentMembers(PipelineArgs& job, const LoginRes& session, const Cluster& cluster,
                            const EnviroStruc& env);

}  // namespace vorla::jobs
