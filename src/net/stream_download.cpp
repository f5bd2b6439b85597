#include "net/stream_download.h"

#include <curl/curl.h>

#include <memory>
#include <string_view>

#include "net/curl_global.h"
#include "util/settings.h"

namespace vorla::net {
namespace {

struct Transfer {
  CURL* handle;
  const std::function<bool(const char*, size_t)>* sink;
  const StreamProgress* progress;
  std::string statusLine;
  std::uint64_t received = 0;
};

void tellProgress(Transfer& t) {
  if (!*t.progress) return;
  curl_off_t length = -1;
  std::optional<std::uint64_t> total;
  if (curl_easy_getinfo(t.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
    total = static_cast<std::uint64_t>(length);
  (*t.progress)(t.received, total);
}

size_t onBody(char* data, size_t size, size_t count, void* target) {
  auto* t = static_cast<Transfer*>(target);
  long status = 0;
  curl_easy_getinfo(t->handle, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return size * count;
  if (!(*t->sink)(data, size * count)) return 0;
  t->received += size * count;
  tellProgress(*t);
  return size * count;
}

size_t onHeader(char* data, size_t size, size_t count, void* target) {
  const size_t n = size * count;
  if (n >= 5 && std::string_view(data, 5) == "HTTP/") static_cast<Transfer*>(target)->statusLine.assign(data, n);
  return n;
}

}  // namespace

Result<StreamReply> streamGet(const std::string& url, const Fields& headers,
                              const std::function<bool(const char*, size_t)>& sink, long stallSeconds,
                              const StreamProgress& progress) {
  using R = Result<StreamReply>;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(ensureCurlInitialised() ? curl_easy_init() : nullptr,
                                                           &curl_easy_cleanup);
  if (!easy) return R::failure("the HTTP transport could not be started");
  curl_slist* list = nullptr;
  for (const auto& [name, value] : headers) {
    if (value.find_first_of("\r\n") != std::string::npos) {
      curl_slist_free_all(list);
      return R::failure("invalid header " + canonicalHeaderName(name));
    }
    list = curl_slist_append(list, (canonicalHeaderName(name) + ": " + value).c_str());
  }
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(list, &curl_slist_free_all);
  CURL* h = easy.get();
  Transfer transfer{h, &sink, &progress, {}};
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stallSeconds);
  const std::string caBundle = settings::caBundle();
  if (!caBundle.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, caBundle.c_str());

  const CURLcode code = curl_easy_perform(h);
  // The transport's own words only: they never hold the address's path.
  if (code != CURLE_OK) return R::failure(curl_easy_strerror(code));
  StreamReply reply;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
  reply.statusLine = statusLineOf(transfer.statusLine, reply.status);
  return R::success(std::move(reply));
}

}  // namespace vorla::net
