#pragma once
// A GET whose body is handed on piece by piece instead of being held whole,
// for large files. No total time-out; a reply that stalls fails.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "net/http_client.h"

namespace vorla::net {

struct StreamReply {
  long status = 0;
  std::string statusLine;  // "404 Not Found"
};

// Told after each piece of a 200 reply's body: the bytes so far and the
// announced length, when the reply gave one.
using StreamProgress = std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;

// Sends the GET; the pieces of a 200 reply's body go to `sink` (which returns
// false to abort), then `progress` is told; other replies' bodies are dropped.
// `stallSeconds` without a byte received fail the transfer.
util::Result<StreamReply> streamGet(const std::string& url, const Fields& headers,
                              const std::function<bool(const char*, size_t)>& sink, long stallSeconds,
                              const StreamProgress& progress = {});

}  // namespace vorla::net
