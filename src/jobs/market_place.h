#pragma once
// The platform's own shared cluster (the market place), which microservices
// are migrated from, as the REST API describes it.
#include <cstdint>
#include <string>

#include "util/result.h"

namespace vorla::jobs {

struct MarketPlace {
  std::string Cluster, Customer;
  int32_t Profile = 0;
  std::string ProfileDescr, ClusterDescr, DominioProd, DominioStage, AccessToken;
  int32_t Ambiente = 0;
  std::string Tenant, ClusterApi, ClusterToken, ClusterProjectID;
};

// The record in a reply body; an error when the body is not one. The error
// never quotes the body (it carries a cluster token); the cluster and access
// tokens read are masked in every server text shown from then on.
util::Result<MarketPlace> decodeMarketPlace(const std::string& body);

// Looks the market place cluster up on the REST API. The lookup sends no
// credentials; any status but 200 is an error naming the status.
util::Result<MarketPlace> getVorlaCluster();

}  // namespace vorla::jobs
