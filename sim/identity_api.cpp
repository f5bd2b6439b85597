/*
 * Plays a sign-in in two steps: a password grant yields an id token, and /v1/token exchanges that
 * for an access token. Both handlers let receiveRest act first, then a configured override, and
 * only then check the form fields and build a reply. The steps share no stored session; they agree
 * because both read "idToken" from the same "identity" data.
 */
#include "identity_api.h"

#include "rest_api.h"

namespace sim {
namespace {

// Expected in the exchange unless the "identity" data sets its own "audience"; the scope below
// works the same way.
const char* kDefaultAudience =
    "//iam.googleapis.com/locations/global/workforcePools/keycloak-pool/providers/keycloak";
const char* kDefaultScope = "https://www.googleapis.com/auth/cloud-platform";

void sendJson(httplib::Response& res, const json& body, int status) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

// Answers with the configured override, if any; true when answered.
bool overridden(const json& identity, const char* key, const httplib::Request& req, httplib::Response& res) {
  // An absent key gives null, and anything but an object leaves the request to the normal checks.
  const json reply = identity.value(key, json());
  if (!reply.is_object()) return false;
  res.status = reply.value("status", 200);
  // "echo" returns the request's own body and takes precedence over "body".
  std::string body = reply.value("echo", false) ? req.body : reply.value("body", std::string());
  res.set_content(body, reply.value("contentType", std::string("application/json")));
  return true;
}

bool isForm(const httplib::Request& req) {
  // Compared exactly, so a value with a suffix such as "; charset=UTF-8" does not count as a form.
  return req.get_header_value("Content-Type") == "application/x-www-form-urlencoded";
}

// A missing field comes back as "", so it fails any comparison with a non-empty value.
std::string field(const httplib::Request& req, const char* name) { return req.get_param_value(name); }

void keycloakToken(SimState& state, const httplib::Request& req, httplib::Response& res) {
  if (receiveRest(state, req, res)) return;
  const json identity = state.get("identity", json::object());
  if (overridden(identity, "keycloakReply", req, res)) return;
  // The first failing check decides the reply, from request shape to client to user: a wrong
  // secret together with a wrong password gives unauthorized_client.
  if (!isForm(req) || field(req, "grant_type") != "password" || field(req, "scope") != "openid email profile")
    return sendJson(res, {{"error", "invalid_request"}}, 400);
  if (field(req, "client_id") != "gke-oidc" || field(req, "client_secret") != identity.value("clientSecret", ""))
    return sendJson(res, {{"error", "unauthorized_client"}, {"error_description", "Invalid client credentials"}}, 401);
  const json users = identity.value("users", json::object());
  const std::string user = field(req, "username");
  // An unknown user and a wrong password get the same answer.
  if (!users.contains(user) || users[user] != field(req, "password"))
    return sendJson(res, {{"error", "invalid_grant"}, {"error_description", "Invalid user credentials"}}, 401);
  sendJson(res,
           {{"access_token", "kc-access"}, {"expires_in", 300}, {"refresh_expires_in", 1800},
            {"refresh_token", "kc-refresh"}, {"token_type", "Bearer"},
            {"id_token", identity.value("idToken", "kc-id-token")}},
           200);
}

void stsToken(SimState& state, const httplib::Request& req, httplib::Response& res) {
  if (receiveRest(state, req, res)) return;
  const json identity = state.get("identity", json::object());
  if (overridden(identity, "stsReply", req, res)) return;
  // The subject token is left out of this test, so that a well-formed request with the wrong token
  // gets invalid_grant instead of invalid_request; both are 400.
  const bool wellFormed =
      isForm(req) && field(req, "grant_type") == "urn:ietf:params:oauth:grant-type:token-exchange" &&
      field(req, "audience") == identity.value("audience", kDefaultAudience) &&
      field(req, "scope") == identity.value("scope", kDefaultScope) &&
      field(req, "requested_token_type") == "urn:ietf:params:oauth:token-type:access_token" &&
      field(req, "subject_token_type") == "urn:ietf:params:oauth:token-type:id_token";
  if (!wellFormed) return sendJson(res, {{"error", "invalid_request"}}, 400);
  // The fallback must stay equal to the one in keycloakToken, or without a configured "idToken"
  // the second step would refuse what the first handed out.
  if (field(req, "subject_token") != identity.value("idToken", "kc-id-token"))
    return sendJson(res, {{"error", "invalid_grant"}, {"error_description", "The subject token is invalid"}}, 400);
  sendJson(res,
           {{"access_token", identity.value("accessToken", "gcp-access-token")},
            {"issued_token_type", "urn:ietf:params:oauth:token-type:access_token"},
            {"token_type", "Bearer"}, {"expires_in", 3599}},
           200);
}

}  // namespace

// The handlers keep a reference to state, so it must outlive the server's use of them.
void addIdentityApi(httplib::Server& server, SimState& state) {
  server.Post("/realms/vorla/protocol/openid-connect/token",
              [&state](const httplib::Request& req, httplib::Response& res) { keycloakToken(state, req, res); });
  server.Post("/v1/token", [&state](const httplib::Request& req, httplib::Response& res) { stsToken(state, req, res); });
}

}  // namespace sim
