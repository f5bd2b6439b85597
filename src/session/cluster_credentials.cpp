#include "session/cluster_credentials.h"

#include "net/http_client.h"
#include "net/url.h"
#include "session/token_replies.h"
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

}  // namespace

util::Result<std::string> GetKeycloakIDToken(const std::string& user, const std::string& pass) {
  const std::string clientSecret = settings::identityProviderClientSecret();
  if (clientSecret.empty()) return util::Result<std::string>::failure(missingSetting("VORLA_IDP_CLIENT_SECRET"));
  auto reply = net::send(formPost(settings::identityProviderUrl() + "/realms/vorla/protocol/openid-connect/token",
                                  {{"grant_type", "password"},
                                   {"client_id", "gke-oidc"},
                                   {"client_secret", clientSecret},
                                   {"scope", "openid email profile"},
                                   {"username", user},
                                   {"password", pass}}));
  if (!reply.ok()) return util::Result<std::string>::failure(reply.error());
  const auto& response = reply.value();
  util::maskInShownText(pass);
  if (response.status != 200) {
    return util::Result<std::string>::failure("Errore Keycloak: " + response.statusLine + "\n" +
                                             util::withSecretsMasked(response.body));
  }
  return session::idTokenFromReply(response.body);
}

util::Result<std::string> GetGCPAccessToken(const std::string& idToken) {
  auto reply = net::send(formPost(settings::tokenServiceUrl() + "/v1/token",
                                  {{"grant_type", "urn:ietf:params:oauth:grant-type:token-exchange"},
                                   {"audience", settings::tokenServiceAudience()},
                                   {"scope", settings::tokenServiceScope()},
                                   {"requested_token_type", "urn:ietf:params:oauth:token-type:access_token"},
                                   {"subject_token_type", "urn:ietf:params:oauth:token-type:id_token"},
                                   {"subject_token", idToken}}));
  if (!reply.ok()) return util::Result<std::string>::failure("Errore STS: " + reply.error());
  const auto& response = reply.value();
  util::maskInShownText(idToken);
  if (response.status >= 400) {
    return util::Result<std::string>::failure("Errore GCP STS: " + response.statusLine + "\n" +
                                             util::withSecretsMasked(response.body));
  }
  return session::accessTokenFromReply(response.body);
}

}  // namespace vorla
