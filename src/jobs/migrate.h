#pragma once
// The migrate command: copies a microservice from the market place cluster
// into one of the user's clusters, through a queued job.
#include <string>

#include "choosers/answers.h"
#include "choosers/records.h"
#include "session/login_res.h"

namespace vorla::jobs {

// The migration job. Every member is always written, in this order.
struct MigrateRequest {
  std::string Istanza, Microservice, IstanzaDst, TokenMarketPlace, TokenDst, Versione, PipeCode,
      Email, TelegramID, TelegramKey, User, TenantMarketPlace, TenantDst;
  bool DoMigrate = false;
  std::string ClusterDst, ClusterDomainDst, CoreGkeProjectDst, CoreGkeUrlDst, NetworkRegionDst,
      TeamDst, NamespaceDst, Customer, Dominio;
};

std::string toJson(const MigrateRequest& request);

// "<cluster>-prod-<team, lower-cased>-<instance name>": only the team is
// lower-cased.
std::string prodInstance(const std::string& cluster, const std::string& team,
                         const Istanza& micro);

}  // namespace vorla::jobs

namespace vorla {

// Asks the destination cluster, the microservice of the market place and the
// namespace, and queues the migration. Ends the process on every path; the
// two switches have no effect.
void Migrate(LoginRes loginres, bool verbose, bool hotfix, choosers::Answers* answers = nullptr);

}  // namespace vorla
