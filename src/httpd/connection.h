#pragma once
// One client connection of the download server: reads request heads within
// their time limits, drops request bodies, routes, and answers until the
// client or a limit closes the connection.
#include <string>

#include "platform/tcp.h"

namespace vorla::httpd {

struct ConnectionLimits {
  size_t maxHead = 16 * 1024;
  platform::Millis headIdle{10'000};   // between bytes of an incomplete head
  platform::Millis headTotal{30'000};  // from the start of waiting for a head
  platform::Millis sendStall{60'000};  // a download in which the client takes nothing
  unsigned long long maxDiscardedBody = 1 << 20;  // larger bodies get 413
};

void serveConnection(platform::TcpConnection& connection, const std::string& downloadDir,
                     const ConnectionLimits& limits = {});

}  // namespace vorla::httpd
