#include "httpd/connection.h"

#include <algorithm>

#include "httpd/download.h"
#include "httpd/reply.h"
#include "httpd/route.h"

namespace vorla::httpd {
namespace {

using platform::Millis;
using platform::TcpConnection;
using Clock = std::chrono::steady_clock;

enum class Next { Serve, Close };

// Reads until `received` holds a whole head; false when the client left, sent
// too much, or kept the server waiting too long.
bool readHead(TcpConnection& c, std::string& received, const ConnectionLimits& limits, size_t& end) {
  const auto deadline = Clock::now() + limits.headTotal;
  char buf[4096];
  while ((end = headEnd(received)) == std::string::npos) {
    if (received.size() > limits.maxHead) {
      c.sendAll(textReply(431, "431 Request Header Fields Too Large", true), limits.sendStall);
      c.closeGracefully();
      return false;
    }
    const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
    if (left <= Millis(0)) return false;
    size_t got = 0;
    if (c.receive(buf, sizeof buf, got, std::min(left, limits.headIdle)) != TcpConnection::Status::Ok)
      return false;
    received.append(buf, got);
  }
  if (end > limits.maxHead) {
    c.sendAll(textReply(431, "431 Request Header Fields Too Large", true), limits.sendStall);
    c.closeGracefully();
    return false;
  }
  return true;
}

// Drops a body of known length; what arrived with the head counts first.
bool discardBody(TcpConnection& c, std::string& rest, unsigned long long length, const ConnectionLimits& limits) {
  const size_t inHand = static_cast<size_t>(std::min<unsigned long long>(length, rest.size()));
  rest.erase(0, inHand);
  length -= inHand;
  char buf[4096];
  while (length > 0) {
    size_t got = 0;
    if (c.receive(buf, static_cast<size_t>(std::min<unsigned long long>(sizeof buf, length)), got,
                  limits.headIdle) != TcpConnection::Status::Ok)
      return false;
    length -= got;
  }
  return true;
}

Next refuse(TcpConnection& c, int status, std::string_view text, const ConnectionLimits& limits) {
  c.sendAll(textReply(status, text, true), limits.sendStall);
  c.closeGracefully();
  return Next::Close;
}

Next serveOne(TcpConnection& c, std::string& received, const std::string& downloadDir,
              const ConnectionLimits& limits) {
  size_t end = 0;
  if (!readHead(c, received, limits, end)) return Next::Close;
  HeadError error{400};
  const std::optional<RequestHead> head = parseHead(std::string_view(received).substr(0, end), error);
  received.erase(0, end);
  if (!head) return refuse(c, error.status, error.status == 505 ? "505 HTTP Version Not Supported" : "400 Bad Request", limits);
  if (head->chunked || head->contentLength.value_or(0) > limits.maxDiscardedBody)
    return refuse(c, 413, "413 Request Entity Too Large", limits);
  if (!discardBody(c, received, head->contentLength.value_or(0), limits)) return Next::Close;

  const std::optional<std::string> path = normalisedPath(head->target);
  if (!path) return refuse(c, 400, "400 Bad Request", limits);
  const bool body = head->method != "HEAD";
  bool keepOpen = head->keepAlive;
  if (isDownloadRoute(*path)) {
    const SendBytes send = [&](std::string_view bytes) { return c.sendAll(bytes, limits.sendStall); };
    keepOpen = download(DownloadRequest{*head, head->keepAlive}, downloadDir, send);
  } else {
    keepOpen = c.sendAll(textReply(404, "404 page not found", !keepOpen, body), limits.sendStall) && keepOpen;
  }
  return keepOpen ? Next::Serve : Next::Close;
}

}  // namespace

void serveConnection(TcpConnection& connection, const std::string& downloadDir, const ConnectionLimits& limits) {
  std::string received;
  while (serveOne(connection, received, downloadDir, limits) == Next::Serve) {
  }
}

}  // namespace vorla::httpd
