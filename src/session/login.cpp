#include "session/login.h"

#include <algorithm>
#include <map>

#include "console/io.h"
#include "console/process_exit.h"
#include "console/prompt.h"
#include "console/unanswered.h"
#include "util/sanitize.h"
#include "console/spinner.h"
#include "devops/grpc_client.h"
#include "platform/credential_store.h"
#include "session/environment.h"
#include "session/secret_dir.h"
#include "util/settings.h"

namespace vorla {
namespace {

struct LoginCredentials {
  std::string login;
  std::string password;
  bool typed = false;  // typed at the prompts in this run
};

// Typed credentials that the credential store could not keep live here for the
// rest of the process, so the repeated login for a tenant does not ask again.
std::map<std::string, platform::Credentials>& keptInMemory() {
  static std::map<std::string, platform::Credentials> kept;
  return kept;
}

// The secret file is checked on every login, a token login included: it makes
// the program home and the file, and malformed legacy content ends the run.
LoginCredentials credentialsFor(const std::string& secret, const std::string& token, console::Spinner& spinner) {
  SecretDir remembered = checkSecretDir(secret);
  if (!token.empty()) return {};
  if (!remembered.login.empty() && !remembered.password.empty()) {
    return {remembered.login, remembered.password, false};
  }
  if (auto it = keptInMemory().find(rememberedEntryName(secret)); it != keptInMemory().end()) {
    return {it->second.login, it->second.password, false};
  }
  spinner.stop();
  LoginCredentials typed;
  // Without a terminal or piped answers no one can type them: the token answers instead.
  typed.login = console::promptText("Login");
  console::endIfUnanswered("No login was typed", "token");
  typed.password = console::promptPassword("Password");
  console::endIfUnanswered("No password was typed", "token");
  typed.typed = true;
  return typed;
}

void remember(const std::string& secret, const LoginCredentials& c) {
  const std::string name = rememberedEntryName(secret);
  platform::CredentialStore& store = platform::credentialStore();
  if (store.available() && store.save(name, {c.login, c.password})) return;
  keptInMemory()[name] = {c.login, c.password};
  io::out() << "No credential store could be reached: your login is not remembered and will be asked "
               "again next time\n";
}

// Server texts shown later never show the session's secrets.
void maskSecrets(const LoginCredentials& credentials, const std::string& token, const LoginRes& res) {
  for (const std::string* secret : {&credentials.password, &token, &res.Token, &res.CoreAccessToken,
                                    &res.AtlassianToken, &res.TokenGit, &res.TelegramKey})
    util::maskInShownText(*secret);
}

SprintBranch sprintBranchFrom(const pb::sprintBranch& b) { return {b.branch(), b.tipo(), b.data()}; }

}  // namespace

std::optional<platform::Credentials> credentialsKeptInMemory(const std::string& secret) {
  const auto it = keptInMemory().find(rememberedEntryName(secret));
  if (it == keptInMemory().end()) return std::nullopt;
  return it->second;
}

LoginRes loginResFromReply(const pb::getLoginReply& r) {
  LoginRes res;
  res.Err = r.err();
  res.Desc = r.desc();
  res.Token = r.token();
  res.Login = r.login();
  res.MarketDec = r.marketdec();
  res.Team = r.team();
  res.Stage = r.stage();
  res.Nome = r.nome();
  res.Email = r.email();
  res.CurrentSprintBranchMs = sprintBranchFrom(r.currentsprintbranchms());
  res.CurrentSprintBranchMono = sprintBranchFrom(r.currentsprintbranchmono());
  res.Profile = r.profile();
  res.Version = r.version();
  res.Gruppo = r.gruppo();
  res.ClusterDomain = r.clusterdomain();
  res.GkeProjectID = r.gkeprojectid();
  res.NetworkRegion = r.networkregion();
  res.Environment = r.environment();
  res.TelegramKey = r.telegramkey();
  res.TelegramID = r.telegramid();
  res.CoreApiVersion = r.coreapiversion();
  res.CoreApiPort = r.coreapiport();
  res.CoreAccessToken = r.coreaccesstoken();
  res.AtlassianHost = r.atlassianhost();
  res.AtlassianUser = r.atlassianuser();
  res.AtlassianToken = r.atlassiantoken();
  res.ApiHostGit = r.apihostgit();
  res.UrlGit = r.urlgit();
  res.UserGit = r.usergit();
  res.TokenGit = r.tokengit();
  res.WorkspaceGit = r.workspacegit();
  res.ProjectGit = r.projectgit();
  res.TypeGit = r.typegit();
  res.CoreGkeProject = r.coregkeproject();
  res.CoreGkeUrl = r.coregkeurl();
  res.CoreApiDominio = r.coreapidominio();
  for (const auto& t : r.tenants()) res.Tenants.push_back({t.tenant(), t.master(), t.descrizione()});
  return res;
}

std::vector<Tenant> orderTenants(std::vector<Tenant> tenants) {
  auto firstOther = std::stable_partition(tenants.begin(), tenants.end(),
                                          [](const Tenant& t) { return t.Master == "1"; });
  std::stable_sort(firstOther, tenants.end(),
                   [](const Tenant& a, const Tenant& b) { return a.Tenant < b.Tenant; });
  return tenants;
}

namespace {

// One Login call. The repeated login (`repeated`, for the chosen tenant) never
// asks again: when its reply still lists several tenants, the session goes on
// with the chosen one, so a command makes at most two Login calls.
LoginRes loginOnce(const std::string& secret, const std::string& token, const std::string& qzToolVers,
                   bool canary, const Tenant& tenant, bool repeated, TenantAnswer* answer) {
  io::out() << "\n + Grant your access\n\n";
  console::Spinner spinner;
  if (token.empty()) spinner.start();

  LoginCredentials credentials = credentialsFor(secret, token, spinner);
  maskSecrets(credentials, token, {});
  grpcConnect(canary);

  pb::getLoginRequest request;
  request.set_login(credentials.login);
  request.set_password(credentials.password);
  request.set_token(token);
  std::string host = envValue("Host");
  request.set_dominio(host.empty() ? settings::defaultApiHost() : host);
  request.set_tenant(tenant.Tenant);
  std::string env = envValue("Env");
  request.set_enviro(env.empty() ? "prod" : env);

  pb::getLoginReply reply;
  grpc::Status status = devops::call(&pb::qzToolService::Stub::Login, request, reply);
  if (!status.ok()) {
    spinner.stop();
    io::out() << "\n" << "Error: to Login " << " " << devops::errorText(status) << "\n";
    exitProcess(1);
  }
  if (reply.err() != "0") {
    spinner.stop();
    LoginRes refused;
    refused.Err = reply.err();
    refused.Desc = reply.desc();
    return refused;
  }

  if (credentials.typed) remember(secret, credentials);
  LoginRes res = loginResFromReply(reply);
  maskSecrets(credentials, token, res);
  res.Tenants = orderTenants(std::move(res.Tenants));
  spinner.stop();
  ceckQzToolVersion(res, token, qzToolVers);
  if (repeated) {
    if (res.Tenants.size() > 1) res.Tenants = {tenant};
    return res;
  }
  // One tenant (or none: the commands that need one say so) needs no choice;
  // a tenant given by name must still be the account's own.
  if (res.Tenants.size() <= 1) {
    if (answer && answer->given) answeredTenant(res.Tenants, *answer);
    return res;
  }

  const size_t chosen = answer ? answeredTenant(res.Tenants, *answer) : chooseTenant(res.Tenants);
  return loginOnce(secret, token, qzToolVers, canary, res.Tenants[chosen], true, nullptr);
}

}  // namespace

LoginRes DoLogin(const std::string& secret, const std::string& token, const std::string& qzToolVers,
                 bool canary, const Tenant& tenant, TenantAnswer* answer) {
  return loginOnce(secret, token, qzToolVers, canary, tenant, !tenant.Tenant.empty(), answer);
}

}  // namespace vorla
