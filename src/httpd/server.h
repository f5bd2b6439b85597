#pragma once
// The download server's engine: a few threads, each with a poller, share the
// listening socket and drive every connection they accept as a state machine,
// so that the number of threads does not grow with the number of clients.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "httpd/connection.h"
#include "platform/tcp.h"

namespace vorla::httpd {

struct ServerOptions {
  ConnectionLimits limits;
  size_t maxConnections = 16'384;  // beyond it, new connections are closed at once
  unsigned threads = 0;            // 0: one per processor, at most four
};

class Server {
 public:
  Server(platform::TcpListener& listener, std::string downloadDir, ServerOptions options = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Serves until stop() or a failure: returns the failure's text, empty after stop().
  std::string run();
  // Ends run() soon; any thread may call it.
  void stop();
  size_t openConnections() const { return open_.load(); }

 private:
  class Loop;
  void fail(const std::string& error);

  platform::TcpListener& listener_;
  const std::string downloadDir_;
  const ServerOptions options_;
  std::vector<std::unique_ptr<Loop>> loops_;
  std::atomic<bool> stopping_{false};
  std::atomic<size_t> open_{0};
  std::mutex errorMutex_;
  std::string error_;
};

}  // namespace vorla::httpd
