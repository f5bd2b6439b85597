/*
 * Queues a job that copies a microservice from the market place cluster into a cluster of the
 * user. Two identities run through the command: the market place's token finds the microservice
 * and its source team, the user's session supplies the destination team and token. The answers and
 * both sides are gathered in a MigrateRequest, which is written as JSON and submitted.
 */
#include "jobs/migrate.h"

#include <nlohmann/json.hpp>

#include "choosers/cluster_environ.h"
#include "choosers/lookup_failure.h"
#include "choosers/micro_chooser.h"
#include "choosers/sprint_branch.h"
#include "choosers/answered.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "console/prompt.h"
#include "util/sanitize.h"
#include "util/strings.h"
#include "jobs/market_place.h"
#include "jobs/preparation.h"
#include "jobs/submit_job.h"

namespace vorla::jobs {

// The ordered JSON type keeps the keys in the order of these assignments. Unlike the PipelineArgs
// body, empty members are written too: Migrate leaves Versione unset, so the body holds "versione"
// with an empty text.
std::string toJson(const MigrateRequest& r) {
  nlohmann::ordered_json j;
  j["istanza"] = r.Istanza;
  j["microservice"] = r.Microservice;
  j["istanzaDst"] = r.IstanzaDst;
  j["tokenMarketPlace"] = r.TokenMarketPlace;
  j["tokenDst"] = r.TokenDst;
  j["versione"] = r.Versione;
  j["pipeCode"] = r.PipeCode;
  j["email"] = r.Email;
  j["telegramID"] = r.TelegramID;
  j["telegramKey"] = r.TelegramKey;
  j["user"] = r.User;
  j["tenantMarketPlace"] = r.TenantMarketPlace;
  j["tenantDst"] = r.TenantDst;
  j["doMigrate"] = r.DoMigrate;
  j["clusterDst"] = r.ClusterDst;
  j["clusterDomainDst"] = r.ClusterDomainDst;
  j["coreGkeProjectDst"] = r.CoreGkeProjectDst;
  j["coreGkeUrlDst"] = r.CoreGkeUrlDst;
  j["networkRegionDst"] = r.NetworkRegionDst;
  j["teamDst"] = r.TeamDst;
  j["namespaceDst"] = r.NamespaceDst;
  j["customer"] = r.Customer;
  j["dominio"] = r.Dominio;
  // Texts from servers that are not UTF-8 must not end the command.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Uses the instance name Nome, where instanceName uses Microserv and lower-cases the whole text.
// Cluster "Alpha", team "KeepUp" and Nome "mssettings" give "Alpha-prod-keepup-mssettings".
std::string prodInstance(const std::string& cluster, const std::string& team,
                         const Istanza& micro) {
  return cluster + "-prod-" + util::lowerAscii(team) + "-" + micro.Nome;
}

}  // namespace vorla::jobs

namespace vorla {

void Migrate(LoginRes loginres, bool /*verbose*/, bool /*hotfix*/, choosers::Answers* answers) {
  using namespace jobs;
  // The lookup comes before the questions because the microservice list needs its cluster and
  // token; when it fails, the command ends before asking anything.
  const auto market = getVorlaCluster();
  if (!market.ok()) {
    io::out() << "Error getting Vorla cluster: " << util::shownText(market.error()) << "\n";
    exitProcess(1);
  }
  // mp refers into market, so market has to stay alive and unchanged until the job is built.
  const MarketPlace& mp = market.value();
  // A cluster record made from the reply, so that chooseMicro can list the market place like a
  // chosen cluster. The members not set here keep their defaults.
  Cluster source;
  source.Nome = mp.Cluster;
  source.Customer = mp.Customer;
  source.Profile = mp.Profile;
  source.ProfileDescr = mp.ProfileDescr;

  const Cluster destination = choosers::ChooseCluster(loginres.Token, answers);
  // The microservices and their teams are the market place's, seen with its token.
  const Istanza micro = choosers::chooseMicro(mp.ClusterToken, source, "deploy", false, answers);
  const std::string namespaceDst =
      choosers::answeredText(answers, choosers::answer::kNamespace, "Namespace destination");
  // Only the team of the sprint is used; its branch plays no part in a migration. The group
  // belongs to the market place, hence its token and not the user's.
  const std::string sourceTeam = choosers::getCurrentSprintBranch(micro.Group, mp.ClusterToken).team;
  choosers::answeredConfirmOrBye(answers, choosers::answer::kYes, "Are you sure to proceed");
  choosers::printRerunLine(answers);

  MigrateRequest job;
  // Source and destination names differ in cluster and team but share the instance name, since
  // both are built from the same micro.
  job.Istanza = prodInstance(source.Nome, sourceTeam, micro);
  job.Microservice = micro.Microserv;
  job.IstanzaDst = prodInstance(destination.Nome, loginres.Team, micro);
  job.TokenMarketPlace = mp.ClusterToken;
  job.TokenDst = loginres.Token;
  job.PipeCode = "MIGRATE";
  job.Email = loginres.Email;
  job.TelegramID = loginres.TelegramID;
  job.TelegramKey = loginres.TelegramKey;
  job.User = CleanLogin(loginres.Login);
  job.TenantMarketPlace = mp.Tenant;
  job.TenantDst = choosers::firstTenant(loginres);
  job.DoMigrate = true;
  job.ClusterDst = loginres.Stage;
  job.ClusterDomainDst = loginres.ClusterDomain;
  job.CoreGkeProjectDst = mp.ClusterProjectID;
  job.CoreGkeUrlDst = loginres.CoreGkeUrl;
  job.NetworkRegionDst = loginres.NetworkRegion;
  job.TeamDst = loginres.Team;
  job.NamespaceDst = namespaceDst;
  job.Customer = destination.Customer;
  // The production domain matches the "-prod-" in both instance names.
  job.Dominio = destination.DominioProd;
  submitJob(toJson(job), loginres, migrateNotice(micro.Microserv, loginres.Email));
}

}  // namespace vorla
