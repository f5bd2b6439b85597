/*
 * Builds URLs and form bodies with libcurl's own parser and encoder. urlWithQuery parses the base,
 * appends one pair at a time and reads the result back as text; formBody joins pairs that
 * percentEncode has escaped. Texts that libcurl allocates go into a TextDeleter pointer, since
 * they must be released with curl_free.
 */
#include "net/url.h"

#include <curl/curl.h>

#include <memory>

#include "net/curl_global.h"

namespace vorla::net {
namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct TextDeleter {
  void operator()(char* t) const { curl_free(t); }
};

}  // namespace

util::Result<std::string> urlWithQuery(const std::string& base, const Fields& query) {
  using R = util::Result<std::string>;
  std::unique_ptr<CURLU, UrlDeleter> url(ensureCurlInitialised() ? curl_url() : nullptr);
  if (!url) return R::failure("the URL library could not be started");
  // Without flags a base that lacks a scheme, such as "h/p", is refused.
  if (curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK)
    return R::failure("invalid URL");
  for (const auto& [key, value] : query) {
    // With APPENDQUERY the first "=" separates key and value; both are encoded.
    // The library reads a C string: a NUL would cut the value short.
    const std::string pair = key + "=" + value;
    if (pair.find('\0') != std::string::npos) return R::failure("invalid query parameter " + key);
    if (curl_url_set(url.get(), CURLUPART_QUERY, pair.c_str(),
                     CURLU_APPENDQUERY | CURLU_URLENCODE) != CURLUE_OK)
      return R::failure("invalid query parameter " + key);
  }
  char* raw = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &raw, 0) != CURLUE_OK)
    return R::failure("invalid URL");
  std::unique_ptr<char, TextDeleter> text(raw);
  return R::success(text.get());
}

std::string percentEncode(const std::string& value) {
  if (!ensureCurlInitialised()) return std::string();
  // The explicit length lets a NUL inside the value be encoded as %00. For an empty value libcurl
  // measures the text itself and returns "".
  std::unique_ptr<char, TextDeleter> encoded(
      curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size())));
  return encoded ? std::string(encoded.get()) : std::string();
}

std::string formBody(const Fields& fields) {
  std::string body;
  for (const auto& [key, value] : fields) {
    if (!body.empty()) body += '&';
    // Blanks become %20 here, not "+": a = "x y" and b = "1&2" give "a=x%20y&b=1%262".
    body += percentEncode(key) + "=" + percentEncode(value);
  }
  return body;
}

}  // namespace vorla::net
