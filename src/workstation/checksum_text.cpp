// The checksum text published beside a download, read on its own so that it
// can be tried without a download.
#include <cctype>

#include "util/strings.h"
#include "workstation/verified_file.h"

namespace vorla::workstation {

std::string checksumFromText(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "";
  const size_t end = text.find_first_of(" \t\r\n", start);
  const std::string token = util::lowerAscii(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
  if (token.size() != 64) return "";
  for (const char c : token)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return "";
  return token;
}

}  // namespace vorla::workstation
