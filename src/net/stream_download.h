#pragma once
// A GET whose body is handed on piece by piece instead of being held whole,
// for large files. No total time-out; a reply that stalls fails.
#include <functional>
#include <string>

#include "net/http_client.h"

namespace vorla::net {

struct StreamReply {
  long status = 0;
  std::string statusLine;  // "404 Not Found"
};

// Sends the GET; the pieces of a 200 reply's body go to `sink` (which returns
// false to abort); other replies' bodies are dropped. `stallSeconds` without a
// byte received fail the transfer.
Result<StreamReply> streamGet(const std::string& url, const Fields& headers,
                              const std::function<bool(const char*, size_t)>& sink, long stallSeconds);

}  // namespace vorla::net
