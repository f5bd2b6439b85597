// The platform's market place and microservice-detail replies: never a
// throw, and a cluster token that was read is never shown afterwards.
#include <cstdint>
#include <string>

#include "jobs/market_place.h"
#include "util/json_reader.h"
#include "util/sanitize.h"
#include "workstation/ms_detail.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  vorla::util::forgetMaskedSecrets();
  const auto market = vorla::jobs::decodeMarketPlace(body);
  if (market.ok()) {
    const std::string token = market.value().ClusterToken;
    if (token.size() >= 4 && vorla::util::shownText("Bearer " + token).find(token) != std::string::npos)
      __builtin_trap();
  }
  // A details reply is a microservice exactly when it is a JSON object.
  std::string problem;
  const auto doc = vorla::util::parseJson(body, problem);
  const bool isObject = doc && doc->is_object();
  if (vorla::workstation::microserviceFromJson(body).has_value() != isObject) __builtin_trap();
  return 0;
}
