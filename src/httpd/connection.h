#pragma once
// One client connection of the download server, as a state machine that a
// poller thread drives: it reads request heads, drops request bodies, routes
// and answers, never waiting itself. Every phase has a deadline, so an idle,
// slow or stalled client costs its few bytes of state and no thread, and not
// for long.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "httpd/download.h"
#include "httpd/request.h"
#include "platform/tcp.h"

namespace vorla::httpd {

using Clock = std::chrono::steady_clock;

struct ConnectionLimits {
  size_t maxHead = 16 * 1024;
  platform::Millis headIdle{10'000};   // between bytes of an incomplete head or of a body to drop
  platform::Millis headTotal{30'000};  // from the start of waiting for a head
  platform::Millis bodyTotal{30'000};  // for a whole body to drop
  platform::Millis sendStall{60'000};  // a reply of which the client takes less than minDrain
  // What a client must take of the bytes the system holds for it, within
  // each sendStall, to count as reading: a slow but steady reader keeps its
  // download, one that takes a byte now and then does not.
  size_t minDrain = 16 * 1024;
  platform::Millis linger{1'000};      // draining input after a refusal, before closing
  unsigned long long maxDiscardedBody = 1 << 20;  // larger bodies get 413
};

class Connection {
 public:
  // What the connection waits for next: readiness to read or to write, until
  // the deadline; `done` once it is to be closed.
  struct Wait {
    bool done = false;
    bool write = false;
    Clock::time_point deadline;
  };

  // smallBuilds: the poller thread's copies of small builds (may be null).
  Connection(std::unique_ptr<platform::TcpConnection> socket, const std::string& downloadDir,
             SmallBuilds* smallBuilds, const ConnectionLimits& limits, Clock::time_point now);

  // Makes what progress the socket allows now, or ends the connection when
  // its phase's deadline has passed. `readable`: the poller reported input
  // (otherwise input is read only while earlier reads left some behind).
  // `scratch` is the poller thread's buffer.
  Wait advance(Clock::time_point now, bool readable, std::string& scratch);
  platform::TcpConnection& socket() { return *socket_; }
  // Waiting for a request head (the first or the next): nothing of the
  // client's is lost when it is closed now.
  bool awaitingHead() const { return phase_ == Phase::Head; }

 private:
  enum class Phase { Head, Body, Reply, Linger, Done };
  bool readHead(Clock::time_point now, std::string& scratch);
  bool dropBody(Clock::time_point now, std::string& scratch);
  bool sendReply(Clock::time_point now);
  bool clientDrained(Clock::time_point now);
  bool linger(Clock::time_point now, std::string& scratch);
  void startHead(Clock::time_point now);
  void startReply(Reply reply, Clock::time_point now);
  void refuse(int status, std::string_view text, Clock::time_point now);
  void answer(Clock::time_point now);
  Wait waitFor(bool write, Clock::time_point deadline) const { return {phase_ == Phase::Done, write, deadline}; }

  std::unique_ptr<platform::TcpConnection> socket_;
  const std::string& downloadDir_;
  SmallBuilds* smallBuilds_;
  const ConnectionLimits& limits_;
  Phase phase_ = Phase::Head;
  std::string received_;  // bytes read and not yet used: a partial head, pipelined requests
  HeadEndScan headScan_;  // how far received_ was searched for the end of the head
  bool mayHaveInput_ = true;  // the last read did not empty the socket
  Clock::time_point phaseStart_, lastProgress_;
  std::unique_ptr<RequestHead> head_;  // while its body is dropped
  unsigned long long bodyLeft_ = 0;
  Reply reply_;
  size_t replySent_ = 0;  // of reply_.bytes and then reply_.body
  uint64_t fileSent_ = 0;
  std::optional<size_t> unsentAtProgress_;  // what the system held for the client at the last progress
  bool lingering_ = false;  // the reply ends with a graceful close
  size_t lingerDropped_ = 0;
};

}  // namespace vorla::httpd
