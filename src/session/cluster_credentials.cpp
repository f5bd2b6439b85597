#include "session/cluster_credentials.h"

#include <nlohmann/json.hpp>

#include "net/http_client.h"
#include "net/url.h"
#include "util/settings.h"

namespace vorla {
namespace {

constexpr const char* kMask = "***";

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

}  // namespace

namespace session {

std::string maskSecrets(std::string text, const std::vector<std::string>& secrets) {
  for (const auto& secret : secrets) {
    if (secret.empty()) continue;
    for (const std::string& form : {secret, net::percentEncode(secret)}) {
      for (size_t at = text.find(form); at != std::string::npos; at = text.find(form, at + 3))
        text.replace(at, form.size(), kMask);
    }
  }
  return text;
}

}  // namespace session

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
  if (response.status != 200) {
    return net::Result<std::string>::failure(
        "Errore Keycloak: " + response.statusLine + "\n" + session::maskSecrets(response.body, {pass, clientSecret}));
  }
  auto token = nlohmann::json::parse(response.body, nullptr, false);
  if (token.is_discarded() || !token.is_object())
    return net::Result<std::string>::failure("the identity provider's reply is not a token (invalid JSON)");
  auto idToken = token.find("id_token");
  if (idToken == token.end() || idToken->is_null()) return net::Result<std::string>::success("");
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
  if (response.status >= 400) {
    return net::Result<std::string>::failure("Errore GCP STS: " + response.statusLine + "\n" +
                                             session::maskSecrets(response.body, {idToken}));
  }
  auto body = nlohmann::json::parse(response.body, nullptr, false);
  auto accessToken = body.is_object() ? body.find("access_token") : body.end();
  if (!body.is_object() || accessToken == body.end() || !accessToken->is_string() ||
      accessToken->get<std::string>().empty()) {
    return net::Result<std::string>::failure("Errore GCP STS: the reply holds no access_token");
  }
  return net::Result<std::string>::success(accessToken->get<std::string>());
}

}  // namespace vorla
