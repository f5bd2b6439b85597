/*
 * Supplies matching data and sessions for tests of the issue tracker and git host. The accounts in
 * scmSession must equal those in scmData, and the branch and repository names are shared between
 * the data and the developer session. Both hosts are reached through the one HTTPS listener of the
 * simulator.
 */
#include "support/scm_hosts.h"

#include "support/signed_in_session.h"

namespace vorla::test {

nlohmann::json scmData() {
  return nlohmann::json::parse(R"json({
    "tracker": {"user": "anna@vorla.it", "token": "atl-secret-7",
                "issues": {"ABC-12": {"id": "10012", "summary": "Fix login page (v2)", "assignee": "Anna Bianchi"}}},
    "gitHost": {"user": "anna-git", "token": "git-secret-9",
                "repos": {"settings-api": {
                  "branches": {"SPRINT-10": "c1c1c1", "SHOP-10": "5h0p5h", "HOT": "h0h0h0", "ABC-12-old": "0ld0ld"},
                  "tags": {"v1.0": "7a7a7a"},
                  "annotatedTags": {"v2.0": {"object": "a99a99", "commit": "c2c2c2"}}}}},
    "sprintBranches": {"shop": {"currentSprintBranchMs": {"branch": "SHOP-10"}, "team": "SHOPTEAM"}}
  })json");
}

nlohmann::json developerPlatformData() {
  nlohmann::json data = scmData();
  // update() replaces whole top-level members, so a "gitHost" here would discard the repositories
  // of scmData rather than extend them.
  data.update(nlohmann::json::parse(R"({
    "users": [{"token": "sess-token"}],
    "microservices": {"*": [
      {"nome": "mssettings", "microserv": "mssettings", "cluster": "gke-dev", "projectID": "p", "group": "core"}]},
    "msDetail": {"mssettings": {"nome": "mssettings", "pod": [
      {"docker": "dkapi", "gitRepo": "settings-api", "workdir": "/app", "podBuild": {"Sha": "sha256:1"}}]}},
    "environments": {"*": [{"codiceEnv": "INT", "envVariables": "{}"}]}
  })"));
  return data;
}

LoginRes scmSession(const SimProcess& sim, const std::string& typeGit) {
  // The empty stage and tenant list are given on purpose: left out, they would default to STAGE1
  // and tenant T07.
  LoginRes s = signedInSession({.group = "core", .stage = "", .login = "anna.bianchi@vorla.it", .tenants = {}});
  s.AtlassianHost = sim.httpsUrl();
  s.AtlassianUser = "anna@vorla.it";
  s.AtlassianToken = "atl-secret-7";
  s.ApiHostGit = sim.httpsUrl() + "/git";
  s.UserGit = "anna-git";
  s.TokenGit = "git-secret-9";
  s.WorkspaceGit = "vorla";
  s.TypeGit = typeGit;
  return s;
}

LoginRes developerGitSession(const SimProcess& sim) {
  LoginRes s = scmSession(sim, "bitbucket");
  s.UrlGit = "127.0.0.1";
  s.Stage = "stg01";
  s.Team = "KEEPUP";
  // This branch must exist in the settings-api repository of scmData.
  s.CurrentSprintBranchMs.CurrentBranch = "SPRINT-10";
  s.Tenants = {{"CORE", "1", "Core"}};
  return s;
}

std::vector<nlohmann::json> hostRequests(const SimProcess& sim) {
  std::vector<nlohmann::json> found;
  for (const auto& r : sim.requests())
    if (r.contains("target")) found.push_back(r);
  return found;
}

}  // namespace vorla::test
