#pragma once
// The libcurl handle set-up shared by the buffered and the streamed transfer:
// the address (http and https only), the header lines, no signals, verified
// TLS with the configured CA bundle, and the status line kept as it arrives.
#include <curl/curl.h>

#include <memory>
#include <string>

#include "net/http_client.h"

namespace vorla::net {

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The handle and the header lines it points to; both live for the transfer.
struct CurlHandle {
  std::unique_ptr<CURL, EasyDeleter> easy;
  std::unique_ptr<curl_slist, HeaderListDeleter> headers;
};

// A handle for the address with the headers in canonical form. A header name
// that is empty or holds ':', a blank or a line break, or a value with a line
// break, would smuggle in headers of its own: such a request is refused. The
// status line of the last reply is kept in `statusLine`, which must outlive
// the transfer.
util::Result<CurlHandle> openHandle(const std::string& url, const Fields& headers, std::string& statusLine);

}  // namespace vorla::net
