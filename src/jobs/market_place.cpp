/*
 * Fetches the market place record with one HTTP request and passes the body of a 200 reply to
 * decodeMarketPlace; failures come back as a result, so the caller decides whether to end the
 * command.
 */
#include "jobs/market_place.h"

#include "net/http_client.h"
#include "session/environment.h"

namespace vorla::jobs {

util::Result<MarketPlace> getVorlaCluster() {
  net::HttpRequest request;
  request.url = getApiHost() + "/api/v4/devops/getMarketPlaceClusterDetails";
  request.headers = {{"Accept", "application/json"}};
  const auto reply = net::send(request);
  if (!reply.ok()) return util::Result<MarketPlace>::failure(reply.error());
  if (reply.value().status != 200)
    return util::Result<MarketPlace>::failure("the server answered " + reply.value().statusLine);
  return decodeMarketPlace(reply.value().body);
}

}  // namespace vorla::jobs
