#include "net/http_client.h"

#include <curl/curl.h>

#include <chrono>
#include <string_view>

#include "net/curl_handle.h"
#include "net/reply_limits.h"
#include "util/strings.h"

namespace vorla::net {
namespace {

// The body held in memory, up to the cap: returning less than was given
// makes the transport stop with a write error.
struct BodySink {
  std::string body;
  bool tooLarge = false;
};

size_t collectBody(char* data, size_t size, size_t count, void* target) {
  auto* sink = static_cast<BodySink*>(target);
  const size_t n = size * count;
  if (sink->body.size() + n > replyLimits().maxBodyBytes) {
    sink->tooLarge = true;
    return 0;
  }
  sink->body.append(data, n);
  return n;
}

// Ends a call when no byte has moved either way for the idle time-out; a slow
// reply that keeps moving goes on, up to the total time-out when one is set.
struct IdleWatch {
  curl_off_t moved = -1;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), since = start;
  bool expired = false;
  bool overdue = false;
};

int watchIdle(void* target, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
  (void)dltotal;
  (void)ultotal;
  auto* watch = static_cast<IdleWatch*>(target);
  const auto now = std::chrono::steady_clock::now();
  const auto total = replyLimits().totalTimeout;
  watch->overdue = total.count() > 0 && now - watch->start >= total;
  if (watch->overdue) return 1;
  if (dlnow + ulnow != watch->moved) {
    watch->moved = dlnow + ulnow;
    watch->since = now;
    return 0;
  }
  watch->expired = now - watch->since >= replyLimits().idleTimeout;
  return watch->expired ? 1 : 0;
}

// The transport's own words only: libcurl's detail messages name at most the
// host and port, never the path, query or credentials of the request.
std::string transportError(CURLcode code, const char* detail) {
  std::string text = curl_easy_strerror(code);
  if (detail && *detail && text != detail) text += std::string(": ") + detail;
  return text;
}

void replaceAll(std::string& text, const std::string& secret) {
  if (secret.empty()) return;
  for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
    text.replace(at, secret.size(), "***");
}

// A second guard: whatever the transport wrote, the request's path and query
// (which may carry a token), its password and its authorisation never show.
std::string redacted(std::string text, const HttpRequest& request) {
  replaceAll(text, request.url);
  const size_t scheme = request.url.find("://");
  const size_t path =
      request.url.find_first_of("/?#", scheme == std::string::npos ? 0 : scheme + 3);
  if (path != std::string::npos && path + 1 < request.url.size())
    replaceAll(text, request.url.substr(path));
  if (request.basicAuth) replaceAll(text, request.basicAuth->password);
  for (const auto& [name, value] : request.headers)
    if (canonicalHeaderName(name) == "Authorization") replaceAll(text, value);
  return text;
}

}  // namespace

std::string canonicalHeaderName(const std::string& name) {
  std::string out = name;
  bool upper = true;
  for (char& c : out) {
    c = upper ? util::upperAscii(c) : util::lowerAscii(c);
    upper = (c == '-');
  }
  return out;
}

util::Result<HttpResponse> send(const HttpRequest& request) {
  using R = util::Result<HttpResponse>;
  std::string statusLine;
  auto handle = openHandle(request.url, request.headers, statusLine);
  if (!handle.ok()) return R::failure(handle.error());
  CURL* h = handle.value().easy.get();

  char detail[CURL_ERROR_SIZE] = {};
  BodySink sink;
  IdleWatch idle;
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collectBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(replyLimits().connectTimeout.count()));
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &watchIdle);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &idle);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

  const bool hasBody = request.method != "GET" || !request.body.empty();
  if (hasBody) {
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  if (request.method != "POST" && (request.method != "GET" || hasBody))
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (request.basicAuth) {
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(h, CURLOPT_USERNAME, request.basicAuth->user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, request.basicAuth->password.c_str());
  }

  const CURLcode code = curl_easy_perform(h);
  if (sink.tooLarge)
    return R::failure("the reply is larger than " + std::to_string(replyLimits().maxBodyBytes >> 20) +
                      " MiB and was not read to the end");
  if (idle.overdue)
    return R::failure("Timeout was reached: the reply took longer than " +
                      std::to_string(replyLimits().totalTimeout.count() / 1000) + " seconds");
  if (idle.expired)
    return R::failure("Timeout was reached: no data from the server for " +
                      std::to_string(replyLimits().idleTimeout.count() / 1000) + " seconds");
  if (code != CURLE_OK) return R::failure(redacted(transportError(code, detail), request));
  HttpResponse response;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  response.statusLine = statusLineOf(statusLine, response.status);
  response.body = std::move(sink.body);
  return R::success(std::move(response));
}

}  // namespace vorla::net
