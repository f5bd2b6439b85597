/*
 * Runs a GET on a handle from openHandle and passes the body through instead of storing it.
 * libcurl calls onBody for each piece; it finds the sink, the progress callback and the byte count
 * in the Transfer on streamGet's stack, which must therefore last until curl_easy_perform returns.
 */
#include "net/stream_download.h"

#include "net/curl_handle.h"

namespace vorla::net {
namespace {

struct Transfer {
  CURL* handle;
  const std::function<bool(const char*, size_t)>* sink;
  const StreamProgress* progress;
  std::uint64_t received = 0;
};

void tellProgress(Transfer& t) {
  // The default progress is an empty function, and calling one would throw.
  if (!*t.progress) return;
  curl_off_t length = -1;
  std::optional<std::uint64_t> total;
  // libcurl reports -1 for an unknown length; total then stays empty instead of reading as 0.
  if (curl_easy_getinfo(t.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
    total = static_cast<std::uint64_t>(length);
  (*t.progress)(t.received, total);
}

size_t onBody(char* data, size_t size, size_t count, void* target) {
  auto* t = static_cast<Transfer*>(target);
  long status = 0;
  curl_easy_getinfo(t->handle, CURLINFO_RESPONSE_CODE, &status);
  // Claiming the whole piece drops it yet lets the transfer finish, so the caller still gets the
  // status.
  if (status != 200) return size * count;
  // Accepting 0 bytes of a non-empty piece makes libcurl stop with a write error, which streamGet
  // returns as a failure.
  if (!(*t->sink)(data, size * count)) return 0;
  t->received += size * count;
  tellProgress(*t);
  return size * count;
}

}  // namespace

util::Result<StreamReply> streamGet(const std::string& url, const Fields& headers,
                              const std::function<bool(const char*, size_t)>& sink, long stallSeconds,
                              const StreamProgress& progress) {
  using R = util::Result<StreamReply>;
  std::string statusLine;
  auto handle = openHandle(url, headers, statusLine);
  if (!handle.ok()) return R::failure(handle.error());
  CURL* h = handle.value().easy.get();
  Transfer transfer{h, &sink, &progress};
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  // Less than 1 byte per second for stallSeconds counts as a stall; a time of 0 switches the check
  // off.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stallSeconds);

  const CURLcode code = curl_easy_perform(h);
  // The transport's own words only: they never hold the address's path.
  if (code != CURLE_OK) return R::failure(curl_easy_strerror(code));
  StreamReply reply;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
  reply.statusLine = statusLineOf(statusLine, reply.status);
  return R::success(std::move(reply));
}

}  // namespace vorla::net
