/*
 * Copies session, cluster and environment values into a job. The two functions write different
 * members, so they can run in either order, and neither touches the job's other members.
 */
#include "jobs/job_members.h"

#include "choosers/lookup_failure.h"
#include "jobs/preparation.h"
#include "session/environment.h"

namespace vorla::jobs {

// The login is cleaned and the tenant is picked from the session; the rest is copied as it stands.
void fillSessionMembers(PipelineArgs& job, const LoginRes& s) {
  job.User = CleanLogin(s.Login);
  job.Team = s.Team;
  job.Email = s.Email;
  job.Tenant = choosers::firstTenant(s);
  job.TelegramKey = s.TelegramKey;
  job.TelegramID = s.TelegramID;
  job.ApiHostGit = s.ApiHostGit;
  job.UrlGit = s.UrlGit;
  job.UserGit = s.UserGit;
  job.TokenGit = s.TokenGit;
  job.WorkspaceGit = s.WorkspaceGit;
  job.ProjectGit = s.ProjectGit;
}

void fillEnvironmentMembers(PipelineArgs& job, const LoginRes& s, const Cluster& cluster,
                            const EnviroStruc& env) {
  job.Enviro = env.CodiceEnv;
  // Derived from the "Env" value, not from the env argument.
  job.DevopsEnviro = devopsEnviro(envValue("Env"));
  job.Dominio = cluster.Dominio;
  job.CoreApiVersion = s.CoreApiVersion;
  job.CoreApiPort = s.CoreApiPort;
  job.CoreAccessToken = s.CoreAccessToken;
  job.AtlassianHost = s.AtlassianHost;
  job.AtlassianUser = s.AtlassianUser;
  job.AtlassianToken = s.AtlassianToken;
  job.TypeGit = s.TypeGit;
  job.CoreGkeProject = s.CoreGkeProject;
  job.CoreGkeUrl = s.CoreGkeUrl;
  job.CoreApiDominio = s.CoreApiDominio;
}

}  // namespace vorla::jobs
