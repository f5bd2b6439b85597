#pragma once
// The handler of the download route: looks the query's "file" up in the
// table of builds and streams that build, or answers with a plain-text error.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "httpd/request.h"

namespace vorla::httpd {

// Sends bytes to the client; false once the client is gone or took nothing
// for too long.
using SendBytes = std::function<bool(std::string_view)>;

struct DownloadRequest {
  const RequestHead& head;
  bool keepAlive;  // whether the reply may leave the connection open
};

// Serves one request of the route. Returns whether the connection may carry
// another request (false when the reply could not be sent whole).
bool download(const DownloadRequest& request, const std::string& downloadDir, const SendBytes& send);

}  // namespace vorla::httpd
