// The download server: accepts on port 8090 and serves every connection from
// a few poller threads (see server.h), so idle, stalled or slow clients cost
// a little memory each and never hold up a new one.
#include "httpd/httpd.h"

#include "console/process_exit.h"
#include "httpd/server.h"
#include "platform/standard_output.h"
#include "platform/tcp.h"
#include "util/logga.h"
#include "util/settings.h"

namespace vorla {
namespace {

constexpr int kPort = 8090;
// How long the last log lines may take to go out when the server ends.
constexpr platform::Millis kLogFlush{2000};
// The same when a signal or a closed output ends the process.
constexpr platform::Millis kLogDrainOnExit{1000};

}  // namespace

void Httpd() {
  const LogContext ctx;
  // A log reader or client that has gone must fail a write, not end the server.
  platform::ignoreBrokenPipe();
  // SIGTERM, Ctrl-C and a closed output end the process through the exit
  // hooks: the log line of every request served goes out first.
  const ScopedExitHook drainLog([] { flushLog(kLogDrainOnExit); });
  Logga(ctx, "", "Starting http file sever", {"info"});
  httpd::ServerOptions options;
  options.descriptorLimit = platform::raiseOpenFileLimit();
  std::string error;
  std::unique_ptr<platform::TcpListener> listener = platform::TcpListener::open(kPort, error);
  if (listener) {
    httpd::Server server(*listener, settings::downloadDir(), options);
    error = server.run();
  }
  Logga(ctx, "", error, {"error"});
  flushLog(kLogFlush);
}

}  // namespace vorla
