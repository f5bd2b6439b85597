#pragma once
// The download server's engine: a few threads, each with a poller, share the
// listening socket and drive every connection they accept as a state machine,
// so that the number of threads does not grow with the number of clients.
#include <atomic>
#include <cstdint>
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
  // The process's limit of open descriptors (0: none). Connections take at
  // most what leaves room for the builds they are sent (descriptorCap), each
  // thread an equal share: beyond its share, a new connection makes room by
  // closing the thread's idlest one that waits for a request head, and is
  // closed itself when there is none.
  size_t descriptorLimit = 0;
};

// The connections a descriptor limit leaves room for: a quarter of the limit
// and 16 more stay for the server itself and the builds it sends, or half of
// a small limit.
size_t descriptorCap(size_t descriptorLimit);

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
  size_t loopShare_ = SIZE_MAX;  // of descriptorCap, the connections each thread may hold
  std::vector<std::unique_ptr<Loop>> loops_;
  std::atomic<bool> stopping_{false};
  std::atomic<size_t> open_{0};
  std::mutex errorMutex_;
  std::string error_;
};

}  // namespace vorla::httpd
