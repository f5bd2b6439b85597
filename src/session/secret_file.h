#pragma once
// The legacy secret file's text: "base64(login).base64(password)".
#include <string>
#include <string_view>

#include "util/result.h"

namespace vorla {

struct LegacySecret {
  std::string login;
  std::string password;
};

// The credentials in the file's text, or why the text is not in that form
// (the file is named by `path` in the error).
util::Result<LegacySecret> parseLegacySecret(const std::string& path, std::string_view content);

}  // namespace vorla
