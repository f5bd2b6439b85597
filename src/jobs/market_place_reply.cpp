// The market place record as the REST API's reply holds it.
#include <nlohmann/json.hpp>

#include "jobs/market_place.h"
#include "util/json_reader.h"
#include "util/sanitize.h"

namespace vorla::jobs {
namespace {

using Json = nlohmann::json;

// A missing or null member keeps its empty value; any other type is an error.
void readText(const Json& obj, const char* key, std::string& into) {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return;
  // The message names the key and leaves out the value, because the value may be a token.
  if (!it->is_string()) throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
  into = it->get<std::string>();
}

void readInt32(const Json& obj, const char* key, int32_t& into) {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return;
  // The range is tested before the narrowing below: 2147483647 is kept, 2147483648 is refused
  // instead of wrapping. A number written as 3.0 is a float to the parser and is refused too.
  if (!it->is_number_integer() || *it < INT32_MIN || *it > INT32_MAX)
    throw std::invalid_argument(std::string("\"") + key + "\" is not a 32-bit integer");
  into = it->get<int32_t>();
}

}  // namespace

util::Result<MarketPlace> decodeMarketPlace(const std::string& body) {
  std::string problem;
  const std::optional<Json> parsed = util::parseJson(body, problem);
  // The parser's text in problem is not passed on, which keeps the body out of the error.
  if (!parsed) return util::Result<MarketPlace>::failure("the reply is not JSON");
  const Json& doc = *parsed;
  // In an array or a bare value find() would match nothing, and the result would be an empty
  // record without an error. An empty object does pass and gives empty texts and zeros.
  if (!doc.is_object())
    return util::Result<MarketPlace>::failure("the reply is not a market place record");
  MarketPlace mp;
  // The readers throw at the first member of a wrong type, and the half-filled record is dropped.
  // A "profile" of "2" ends as: the market place member "profile" is not a 32-bit integer.
  try {
    readText(doc, "cluster", mp.Cluster);
    readText(doc, "customer", mp.Customer);
    readInt32(doc, "profile", mp.Profile);
    readText(doc, "profileDescr", mp.ProfileDescr);
    readText(doc, "clusterDescr", mp.ClusterDescr);
    readText(doc, "dominioProd", mp.DominioProd);
    readText(doc, "dominioStage", mp.DominioStage);
    readText(doc, "accessToken", mp.AccessToken);
    readInt32(doc, "ambiente", mp.Ambiente);
    readText(doc, "tenant", mp.Tenant);
    readText(doc, "clusterApi", mp.ClusterApi);
    readText(doc, "clusterToken", mp.ClusterToken);
    readText(doc, "clusterProjectID", mp.ClusterProjectID);
  } catch (const std::invalid_argument& e) {
    return util::Result<MarketPlace>::failure(std::string("the market place member ") + e.what());
  }
  // Both tokens have to be registered before the move below, which leaves the strings of mp
  // unspecified.
  util::maskInShownText(mp.ClusterToken);
  util::maskInShownText(mp.AccessToken);
  return util::Result<MarketPlace>::success(std::move(mp));
}

}  // namespace vorla::jobs
