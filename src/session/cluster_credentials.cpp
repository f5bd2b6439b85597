#include "session/cluster_credentials.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "net/http_client.h"
#include "net/url.h"
#include "util/json_reader.h"
#include "util/sanitize.h"
#include "util/settings.h"

namespace vorla {
namespace {

net::HttpRequest formPost(const std::string& url, const net::Fields& fields) {
  net::HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = net::formBody(fields);
  return request;
}

std::string missingSetting(const char* variable) {
  return std::string("the setting ") + variable + " is not set";
}

// Every token a reply hands over is masked in the server texts shown later.
void maskTokensOf(const nlohmann::json& reply) {
  for (const char* key : {"access_token", "refresh_token", "id_token"}) {
    const auto it = reply.find(key);
    if (it != reply.end() && it->is_string()) util::maskInShownText(it->get<std::string>());
  }
}

// The reply as a JSON object, or nullopt.
std::optional<nlohmann::json> replyObject(const std::string& body) {
  std::string problem;
  std::optional<nlohmann::json> doc = util::parseJson(body, problem);
  if (!doc || !doc->is_object()) return std::nullopt;
  maskTokensOf(*doc);
  return doc;
}

}  // namespace


net::Result<std::string> GetKeycloakIDToken(const std::string& user, const std::string& pass) {
  const std::string clientSecret = settings::identityProviderClientSecret();
  if (clientSecret.empty()) return net::Result<std::string>::failure(missingSetting("VORLA_IDP_CLIENT_SECRET"));
  auto reply = net::send(formPost(settings::identityProviderUrl() + "/realms/vorla/protocol/openid-connect/token",
                                  {{"grant_type", "password"},
                                   {"client_id", "gke-oidc"},
                                   {"client_secret", clientSecret},
                                   {"scope", "openid email profile"},
                                   {"username", user},
                                   {"password", pass}}));
  if (!reply.ok()) return net::Result<std::string>::failure(reply.error());
  const auto& response = reply.value();
  util::maskInShownText(pass);
  if (response.status != 200) {
    return net::Result<std::string>::failure("Errore Keycloak: " + response.statusLine + "\n" +
                                             util::withSecretsMasked(response.body));
  }
  const std::optional<nlohmann::json> token = replyObject(response.body);
  if (!token) return net::Result<std::string>::failure("the identity provider's reply is not a token (invalid JSON)");
  auto idToken = token->find("id_token");
  if (idToken == token->end() || idToken->is_null()) return net::Result<std::string>::success("");
  if (!idToken->is_string())
    return net::Result<std::string>::failure("the identity provider's reply is not a token (id_token is not a text)");
  return net::Result<std::string>::success(idToken->get<std::string>());
}

net::Result<std::string> GetGCPAccessToken(const std::string& idToken) {
  auto reply = net::send(formPost(settings::tokenServiceUrl() + "/v1/token",
                                  {{"grant_type", "urn:ietf:params:oauth:grant-type:token-exchange"},
                                   {"audience", settings::tokenServiceAudience()},
                                   {"scope", settings::tokenServiceScope()},
                                   {"requested_token_type", "urn:ietf:params:oauth:token-type:access_token"},
                                   {"subject_token_type", "urn:ietf:params:oauth:token-type:id_token"},
                                   {"subject_token", idToken}}));
  if (!reply.ok()) return net::Result<std::string>::failure("Errore STS: " + reply.error());
  const auto& response = reply.value();
  util::maskInShownText(idToken);
  if (response.status >= 400) {
    return net::Result<std::string>::failure("Errore GCP STS: " + response.statusLine + "\n" +
                                             util::withSecretsMasked(response.body));
  }
  const std::optional<nlohmann::json> body = replyObject(response.body);
  auto accessToken = body ? body->find("access_token") : nlohmann::json::const_iterator();
  if (!body || accessToken == body->end() || !accessToken->is_string() ||
      accessToken->get<std::string>().empty()) {
    return net::Result<std::string>::failure("Errore GCP STS: the reply holds no access_token");
  }
  return net::Result<std::string>::success(accessToken->get<std::string>());
}

}  // namespace vorla
