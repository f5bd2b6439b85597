// The download server: accepts on port 8090 and serves every connection on a
// thread of its own at once, so idle, stalled or slow clients never hold up a
// new one; beyond a cap new connections are closed.
#include <atomic>
#include <thread>

#include "httpd/connection.h"
#include "httpd/httpd.h"
#include "platform/tcp.h"
#include "util/settings.h"
#include "util/logga.h"

namespace vorla {
namespace {

constexpr int kPort = 8090;
constexpr int kMaxConnections = 1024;

std::atomic<int> g_open{0};

void serveDetached(std::unique_ptr<platform::TcpConnection> connection, const std::string& dir) {
  ++g_open;
  try {
    std::thread([c = std::move(connection), dir] {
      httpd::serveConnection(*c, dir);
      --g_open;
    }).detach();
  } catch (const std::system_error&) {
    --g_open;  // no thread to be had: the connection is closed with its owner
  }
}

}  // namespace

void Httpd() {
  const LogContext ctx;
  Logga(ctx, "", "Starting http file sever", {"info"});
  platform::raiseOpenFileLimit();
  const std::string dir = settings::downloadDir();
  std::string error;
  std::unique_ptr<platform::TcpListener> listener = platform::TcpListener::open(kPort, error);
  if (!listener) {
    Logga(ctx, "", error, {"error"});
    return;
  }
  for (;;) {
    std::unique_ptr<platform::TcpConnection> connection = listener->accept(error);
    if (!connection) {
      Logga(ctx, "", error, {"error"});
      return;
    }
    if (g_open.load() >= kMaxConnections) continue;  // closed as it goes out of scope
    serveDetached(std::move(connection), dir);
  }
}

}  // namespace vorla
