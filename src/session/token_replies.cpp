/*
 * Pulls one token out of a JSON reply body. Both readers start with replyObject, which masks the
 * text tokens it finds before either reader checks its own field, so a reply that is then refused
 * has them masked too. A missing field is an empty success for idTokenFromReply but a failure for
 * accessTokenFromReply.
 */
#include "session/token_replies.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "util/json_reader.h"
#include "util/sanitize.h"

namespace vorla::session {
namespace {

using R = util::Result<std::string>;

// The reply as a JSON object, or nullopt; its tokens are masked from now on.
std::optional<nlohmann::json> replyObject(const std::string& body) {
  std::string problem;
  std::optional<nlohmann::json> doc = util::parseJson(body, problem);
  if (!doc || !doc->is_object()) return std::nullopt;
  for (const char* key : {"access_token", "refresh_token", "id_token"}) {
    const auto it = doc->find(key);
    // The type is tested first because get<std::string> throws on a number or null.
    if (it != doc->end() && it->is_string()) util::maskInShownText(it->get<std::string>());
  }
  return doc;
}

}  // namespace

util::Result<std::string> idTokenFromReply(const std::string& body) {
  const std::optional<nlohmann::json> token = replyObject(body);
  if (!token) return R::failure("the identity provider's reply is not a token (invalid JSON)");
  const auto idToken = token->find("id_token");
  // A null counts as absent; callers have to test the successful result for "".
  if (idToken == token->end() || idToken->is_null()) return R::success("");
  if (!idToken->is_string()) return R::failure("the identity provider's reply is not a token (id_token is not a text)");
  return R::success(idToken->get<std::string>());
}

util::Result<std::string> accessTokenFromReply(const std::string& body) {
  const std::optional<nlohmann::json> reply = replyObject(body);
  // The default iterator only gives both branches one type; the !reply test below short-circuits
  // before it is compared.
  const auto accessToken = reply ? reply->find("access_token") : nlohmann::json::const_iterator();
  if (!reply || accessToken == reply->end() || !accessToken->is_string() || accessToken->get<std::string>().empty())
    return R::failure("Errore GCP STS: the reply holds no access_token");
  return R::success(accessToken->get<std::string>());
}

}  // namespace vorla::session
