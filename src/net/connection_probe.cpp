/*
 * Tests reachability with a connect-only libcurl transfer. probeTcp builds an http address for
 * probeUrl, which cuts it down to its origin, applies the shared TLS policy, connects, and reads
 * scheme and certificate fields from the handle before that is closed on return.
 */
#include "net/connection_probe.h"

#include <curl/curl.h>

#include <memory>

#include "net/cert_field.h"
#include "net/curl_global.h"
#include "net/tls_policy.h"

namespace vorla::net {
namespace {

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};

// Only scheme, host and port: whatever follows may carry a token.
std::string originOf(const std::string& url) {
  const size_t scheme = url.find("://");
  const size_t end = url.find_first_of("/?#", scheme == std::string::npos ? 0 : scheme + 3);
  return url.substr(0, end);
}

}  // namespace

util::Result<Reached> probeUrl(const std::string& url, std::chrono::milliseconds timeout) {
  using R = util::Result<Reached>;
  std::unique_ptr<CURL, EasyDeleter> easy(ensureCurlInitialised() ? curl_easy_init() : nullptr);
  if (!easy) return R::failure("the HTTP transport could not be started");
  CURL* h = easy.get();
  const std::string origin = originOf(url);
  char detail[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_URL, origin.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);  // no request goes out
  curl_easy_setopt(h, CURLOPT_CERTINFO, 1L);
  // Zero would not mean "at once": libcurl takes it as its default connect limit here and as no
  // limit for the whole transfer below.
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  applyTlsPolicy(h);

  const CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) {
    std::string text = curl_easy_strerror(code);
    if (*detail && text != detail) text += std::string(": ") + detail;
    return R::failure(text);
  }
  Reached reached;
  char* scheme = nullptr;
  curl_easy_getinfo(h, CURLINFO_SCHEME, &scheme);
  // Case is ignored because libcurl may report the scheme as "HTTPS".
  reached.tls = scheme && curl_strequal(scheme, "https");
  curl_certinfo* chain = nullptr;
  if (reached.tls && curl_easy_getinfo(h, CURLINFO_CERTINFO, &chain) == CURLE_OK && chain &&
      chain->num_of_certs > 0) {
    // Entry 0 is the server's own certificate, issuers come after it. The chain belongs to the
    // handle, so the fields are copied out as strings.
    reached.certSubject = certField(chain->certinfo[0], "Subject");
    reached.certExpiry = certField(chain->certinfo[0], "Expire date");
  }
  return R::success(reached);
}

util::Result<Reached> probeTcp(const std::string& host, int port, std::chrono::milliseconds timeout) {
  // With CONNECT_ONLY an http address is a bare TCP connection.
  const bool ipv6 = host.find(':') != std::string::npos && host.front() != '[';
  return probeUrl("http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port), timeout);
}

}  // namespace vorla::net
