/*
 * Makes the two REST calls of the developer command, both as JSON POSTs that carry the session's
 * token as a bearer token. getMicroserviceDetailApi builds its body with msDetailBody and hands a
 * good reply to microserviceFromJson, whose empty result it turns into an error. CreateRbac sends
 * the ID token and the team and reports by text, where empty means success.
 */
#include "workstation/ms_detail.h"

#include <nlohmann/json.hpp>

#include "choosers/lookup_failure.h"
#include "net/http_client.h"
#include "session/environment.h"
#include "session/flag_map.h"

namespace vorla::workstation {

using nlohmann::json;

std::string msDetailBody(const LoginRes& loginRes, const std::string& microservizio, const std::string& istanza) {
  // The ordered type keeps the keys as inserted; the plain json type would sort them by name.
  nlohmann::ordered_json body;
  body["microservice"] = microservizio;
  body["istanza"] = istanza;
  body["token"] = loginRes.Token;
  body["profilo"] = "dev";
  body["team"] = loginRes.Team;
  body["tenant"] = choosers::firstTenant(loginRes);
  // Invalid UTF-8 is replaced here, where the default handler would throw.
  return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

util::Result<Microservice> getMicroserviceDetailApi(const LoginRes& loginRes, const std::string& microservizio,
                                                   const std::string& istanza) {
  using R = util::Result<Microservice>;
  net::HttpRequest request;
  request.method = "POST";
  request.url = getApiHost() + "/api/v4/devops/getMsDetail";
  request.headers = {{"Content-Type", "application/json"},
                     {"user", loginRes.Email},
                     {"Authorization", "Bearer " + loginRes.Token}};
  if (canaryFlag()) request.headers.push_back({"canary-mode", "on"});
  request.body = msDetailBody(loginRes, microservizio, istanza);
  const auto reply = net::send(request);
  if (!reply.ok()) return R::failure(reply.error());
  // Any 2xx status counts as success here, while CreateRbac accepts 200 alone.
  if (reply.value().status < 200 || reply.value().status > 299)
    return R::failure("The microservice details could not be read: " + reply.value().statusLine);
  auto ms = microserviceFromJson(reply.value().body);
  if (!ms) return R::failure("The microservice details could not be read: the reply is not a microservice");
  return R::success(std::move(*ms));
}

std::string CreateRbac(const std::string& idToken, const std::string& team, const LoginRes& loginRes) {
  net::HttpRequest request;
  request.method = "POST";
  request.url = getApiHost() + "/api/v4/devops/setRBAC";
  request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + loginRes.Token}};
  request.body = json{{"idToken", idToken}, {"team", team}}.dump(-1, ' ', false, json::error_handler_t::replace);
  const auto reply = net::send(request);
  // A transport failure returns the client's own text, another status only its number.
  if (!reply.ok()) return reply.error();
  if (reply.value().status != 200) return "Error " + std::to_string(reply.value().status);
  return "";
}

}  // namespace vorla::workstation
