/*
 * Walks the list to the first entry that begins with the name and a colon, case included.
 */
#include "net/cert_field.h"

#include <curl/curl.h>

namespace vorla::net {

std::string certField(const curl_slist* fields, const std::string& name) {
  const std::string prefix = name + ":";
  for (; fields; fields = fields->next) {
    const std::string line = fields->data ? fields->data : "";
    if (line.compare(0, prefix.size(), prefix) == 0) {
      // Blanks alone after the colon give "", as an absent field does.
      const size_t start = line.find_first_not_of(' ', prefix.size());
      return start == std::string::npos ? "" : line.substr(start);
    }
  }
  return "";
}

}  // namespace vorla::net
