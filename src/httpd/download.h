#pragma once
// The handler of the download route: looks the query's "file" up in the
// table of builds and answers with that build, or with a plain-text error.
#include <cstdint>
#include <memory>
#include <string>

#include "httpd/request.h"
#include "platform/tcp.h"

namespace vorla::httpd {

// A reply as the connection sends it: bytes, the body when there is one, then
// the file's first fileSize bytes when there is a file.
struct Reply {
  std::string bytes;  // the head, with a text body
  std::shared_ptr<const std::string> body;  // a small build's bytes, shared with the copy kept of it
  std::unique_ptr<platform::ReadOnlyFile> file;
  uint64_t fileOffset = 0;  // where the file's part of the body starts
  uint64_t fileSize = 0;
  bool keepOpen = false;  // whether another request may follow on the connection
};

struct DownloadRequest {
  const RequestHead& head;
  bool keepAlive;  // whether the reply may leave the connection open
};

class SmallBuilds;

// Serves one request of the route; small builds come from and go to
// smallBuilds when one is given.
Reply download(const DownloadRequest& request, const std::string& downloadDir, SmallBuilds* smallBuilds = nullptr);

}  // namespace vorla::httpd
