// The certificate subject and end of validity that the TLS check shows, read
// from libcurl's certificate fields: the value is that of the first field of
// the name, without the blanks after the colon, or nothing; the line the
// doctor draws from them stays one line without a control character, whatever
// a server put in its certificate.
#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "doctor/finding.h"
#include "net/cert_field.h"

namespace {

std::string expectedField(const std::vector<std::string>& lines, const std::string& name) {
  for (const auto& line : lines) {
    if (line.rfind(name + ":", 0) != 0) continue;
    const size_t start = line.find_first_not_of(' ', name.size() + 1);
    return start == std::string::npos ? "" : line.substr(start);
  }
  return "";
}

bool controlFree(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return false;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One field per line; a NUL ends a field's text as it ends a C string.
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == '\n') {
      lines.push_back(current.substr(0, current.find('\0')));
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  curl_slist* fields = nullptr;
  for (const auto& line : lines) {
    curl_slist* more = curl_slist_append(fields, line.c_str());
    if (!more) {
      curl_slist_free_all(fields);
      return 0;
    }
    fields = more;
  }
  const std::string subject = vorla::net::certField(fields, "Subject");
  const std::string expiry = vorla::net::certField(fields, "Expire date");
  curl_slist_free_all(fields);
  if (subject != expectedField(lines, "Subject") || expiry != expectedField(lines, "Expire date")) __builtin_trap();
  if (!subject.empty() && subject.front() == ' ') __builtin_trap();

  const std::string shown = vorla::doctor::renderFindings(
      {vorla::doctor::pass("REST API https://api.example reachable over TLS; certificate " + subject +
                           ", valid until " + expiry)});
  if (shown.empty() || shown.back() != '\n' || !controlFree(shown.substr(0, shown.size() - 1))) __builtin_trap();
  return 0;
}
