// The identity provider's and the token service's replies: never a throw, a
// token handed back is never shown afterwards, and the token service's is
// never empty.
#include <cstdint>
#include <string>

#include "session/token_replies.h"
#include "util/sanitize.h"

namespace {

void expectMasked(const std::string& token) {
  if (token.size() >= 4 && vorla::util::shownText("token=" + token).find(token) != std::string::npos)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  vorla::util::forgetMaskedSecrets();
  if (const auto id = vorla::session::idTokenFromReply(body); id.ok()) expectMasked(id.value());
  if (const auto access = vorla::session::accessTokenFromReply(body); access.ok()) {
    if (access.value().empty()) __builtin_trap();
    expectMasked(access.value());
  }
  return 0;
}
