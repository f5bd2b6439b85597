#pragma once
// The tokens in the identity provider's and the token service's replies.
// Every token a reply hands over is registered for masking as it is read.
#include <string>

#include "util/result.h"

namespace vorla::session {

// The identity token of the identity provider's reply (status 200): "" when it
// has none; an error when the body is no JSON object or id_token is no text.
util::Result<std::string> idTokenFromReply(const std::string& body);

// The access token of the token service's reply; an error when it holds no
// non-empty text access_token.
util::Result<std::string> accessTokenFromReply(const std::string& body);

}  // namespace vorla::session
