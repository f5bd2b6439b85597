/*
 * Splits a text at its first dot and base64-decodes the two halves into a login and a password,
 * stopping at the first problem.
 */
#include "session/secret_file.h"

#include "util/base64.h"

namespace vorla {

util::Result<LegacySecret> parseLegacySecret(const std::string& path, std::string_view content) {
  using R = util::Result<LegacySecret>;
  const size_t dot = content.find('.');
  if (dot == std::string_view::npos) return R::failure("the secret file " + path + " is not in the form login.password");
  std::string error;
  auto login = util::base64Decode(content.substr(0, dot), &error);
  if (!login) return R::failure(error);
  // A second dot lands in this half and fails it, since a dot is outside the base64 alphabet.
  auto password = util::base64Decode(content.substr(dot + 1), &error);
  if (!password) return R::failure(error);
  return R::success({std::move(*login), std::move(*password)});
}

}  // namespace vorla
