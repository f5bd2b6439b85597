// REST calls against a small hostile server on loopback: one that never
// answers, one that sends too much, one that is slow but keeps moving.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "net/http_client.h"
#include "net/reply_limits.h"

namespace {
using namespace std::chrono_literals;

// Accepts one connection, reads the request head, then plays `behaviour`.
class HostileServer {
 public:
  // The port is left at 0, so the system picks a free one and getsockname reads it back. Listening
  // starts before the thread does, so a client that connects before accept is reached waits in the
  // queue.
  explicit HostileServer(std::function<void(int)> behaviour) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this, behaviour] {
      int client = ::accept(listener_, nullptr, nullptr);
      // This is the way out when the server is destroyed without any client having connected.
      if (client < 0) return;
      char head[4096];
      (void)::recv(client, head, sizeof head, 0);
      behaviour(client);
      ::close(client);
    });
  }
  // Shutting down the listener wakes a thread still waiting in accept. The socket is closed only
  // after the join, so the thread never uses a closed descriptor. The join waits for the behaviour
  // to return, so every behaviour must come to an end.
  ~HostileServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api"; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// Repeats because send may accept only part of the data. MSG_NOSIGNAL turns a connection closed by
// the client into an error return, where a SIGPIPE would end the whole test program. The early
// return is expected when the client gives up on a large body.
void sendAll(int fd, const std::string& data) {
  for (size_t sent = 0; sent < data.size();) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

vorla::util::Result<vorla::net::HttpResponse> get(const std::string& url) {
  vorla::net::HttpRequest request;
  request.url = url;
  return vorla::net::send(request);
}

TEST(HostileReply, AServerThatNeverAnswersIsGivenUpAfterTheIdleTime) {
  vorla::net::ReplyLimits limits;
  // The expected message counts whole seconds, so 1500 ms appears there as 1.
  limits.idleTimeout = 1500ms;
  vorla::net::ReplyLimitsOverride use(limits);
  // Declared before the server so that it outlives the thread that polls it.
  std::atomic<bool> done{false};
  HostileServer server([&](int) {
    while (!done) std::this_thread::sleep_for(50ms);
  });
  const auto start = std::chrono::steady_clock::now();
  auto reply = get(server.url());
  // Must be set before the first ASSERT. A failed one leaves the function at once, and the
  // server's destructor would then wait forever for the loop to stop.
  done = true;
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "Timeout was reached: no data from the server for 1 seconds");
  // A wide margin over the 1.5 seconds, so a busy machine does not fail the test while a call that
  // hangs still does.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(HostileReply, ASlowReplyThatKeepsMovingIsNeverCut) {
  vorla::net::ReplyLimits limits;
  limits.idleTimeout = 1000ms;
  vorla::net::ReplyLimitsOverride use(limits);
  HostileServer server([](int fd) {
    sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n");
    // Six bytes at 400 ms each take longer than the 1000 ms limit, so a limit on the whole
    // transfer would fail here. Only the time since the last byte may count.
    for (char c : std::string("moving")) {
      std::this_thread::sleep_for(400ms);  // 2.4 s in all, each pause under the idle time
      sendAll(fd, std::string(1, c));
    }
  });
  auto reply = get(server.url());
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply.value().body, "moving");
}

TEST(HostileReply, ABodyOverTheCapFailsTheCall) {
  vorla::net::ReplyLimits limits;
  // The cap is 1,048,576 bytes. The body below is three times that, 3,145,728 bytes, which matches
  // its Content-Length, so the size is the only thing wrong with it.
  limits.maxBodyBytes = 1u << 20;
  vorla::net::ReplyLimitsOverride use(limits);
  HostileServer server([](int fd) {
    sendAll(fd, "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 3145728\r\n\r\n");
    sendAll(fd, std::string(3u << 20, 'x'));
  });
  // The reply also carries status 500, yet the call must report the size and not return a cut-off
  // body with that status.
  auto reply = get(server.url());
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "the reply is larger than 1 MiB and was not read to the end");
}

}  // namespace
