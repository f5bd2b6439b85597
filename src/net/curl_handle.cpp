/*
 * Prepares a libcurl easy handle to which the caller adds its body callback before running it.
 * openHandle has headerLines check and join the headers, growing the list through append, and
 * returns list and handle together. During the transfer collectStatusLine passes each header line
 * on to keepStatusLine, which updates the caller's string.
 */
#include "net/curl_handle.h"

#include <string_view>

#include "net/curl_global.h"
#include "net/tls_policy.h"

namespace vorla::net {
namespace {

using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

size_t collectStatusLine(char* data, size_t size, size_t count, void* target) {
  const size_t n = size * count;
  keepStatusLine(*static_cast<std::string*>(target), std::string_view(data, n));
  // Any other count would make libcurl abort the transfer.
  return n;
}

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// On failure the list still owns its nodes. On success release must come before reset, or the
// deleter would free nodes that grown still uses.
bool append(HeaderList& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (!grown) return false;
  (void)list.release();  // grown now owns the old nodes
  list.reset(grown);
  return true;
}

// {"accept", "text/html"} alone yields "Accept: text/html", "Expect:" and "Content-Type:"; a bare
// "Name:" tells libcurl to leave that header out.
util::Result<HeaderList> headerLines(const Fields& headers) {
  using R = util::Result<HeaderList>;
  HeaderList list;
  bool typed = false;
  for (const auto& [name, value] : headers) {
    const std::string canonical = canonicalHeaderName(name);
    if (canonical.empty() || canonical.find_first_of(":\r\n ") != std::string::npos ||
        hasLineBreak(value))
      return R::failure("invalid header " + canonical);
    // Tested on the canonical name, so "content-type" counts too, even with an empty value.
    typed = typed || canonical == "Content-Type";
    // "Name;" is libcurl's way to send a header with an empty value.
    if (!append(list, value.empty() ? canonical + ";" : canonical + ": " + value))
      return R::failure("out of memory");
  }
  // libcurl's own additions are switched off: it would hold back large bodies
  // waiting for "100 Continue" and label every untyped body as a form.
  if (!append(list, "Expect:") || (!typed && !append(list, "Content-Type:")))
    return R::failure("out of memory");
  return R::success(std::move(list));
}

}  // namespace

util::Result<CurlHandle> openHandle(const std::string& url, const Fields& headers, std::string& statusLine) {
  using R = util::Result<CurlHandle>;
  CurlHandle handle;
  handle.easy.reset(ensureCurlInitialised() ? curl_easy_init() : nullptr);
  if (!handle.easy) return R::failure("the HTTP transport could not be started");
  auto lines = headerLines(headers);
  if (!lines.ok()) return R::failure(lines.error());
  handle.headers = std::move(lines.value());

  CURL* h = handle.easy.get();
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // libcurl keeps this pointer without copying the list; moving the CurlHandle later leaves the
  // nodes where they are.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, handle.headers.get());
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &collectStatusLine);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &statusLine);
  applyTlsPolicy(h);
  return R::success(std::move(handle));
}

}  // namespace vorla::net
