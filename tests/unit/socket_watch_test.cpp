// The watchdog's view of the process's connections: it finds the socket
// connected to a port and ends a wait on it from another thread.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>

#include "platform/socket_watch.h"
#include "platform/tcp.h"

namespace vorla {
namespace {

using namespace std::chrono_literals;

int connectToLoopback(int family, int port) {
  const int s = ::socket(family, SOCK_STREAM, 0);
  sockaddr_storage address{};
  socklen_t size = 0;
  if (family == AF_INET6) {
    auto& a = reinterpret_cast<sockaddr_in6&>(address);
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    a.sin6_port = htons(static_cast<uint16_t>(port));
    size = sizeof a;
  } else {
    auto& a = reinterpret_cast<sockaddr_in&>(address);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    size = sizeof a;
  }
  const timeval failSafe{10, 0};  // only a failing test reads this long
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &failSafe, sizeof failSafe);
  if (::connect(s, reinterpret_cast<sockaddr*>(&address), size) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

bool has(const std::vector<platform::SocketHandle>& sockets, int s) {
  return std::find(sockets.begin(), sockets.end(), s) != sockets.end();
}

// The library waits the way libssh2 does (for the socket to turn readable) or
// in a read; the server never answers (the connection stays in its backlog).
TEST(SocketWatch, FindsTheConnectionToAPortAndEndsAWaitOnIt) {
  std::string error;
  const auto server = platform::TcpListener::open(0, error);
  const auto elsewhere = platform::TcpListener::open(0, error);
  ASSERT_TRUE(server && elsewhere) << error;
  const struct Case {
    const char* what;
    int family;
    bool poll;
  } cases[] = {{"IPv4, waiting to read", AF_INET, true}, {"IPv6, in a read", AF_INET6, false}};
  for (const auto& c : cases) {
    const int client = connectToLoopback(c.family, server->port());
    ASSERT_GE(client, 0) << c.what;
    const auto found = platform::connectionsToPort(server->port());
    EXPECT_TRUE(has(found, client)) << c.what;
    EXPECT_FALSE(has(found, static_cast<int>(server->handle()))) << c.what << ": a listener has no peer";
    EXPECT_FALSE(has(platform::connectionsToPort(elsewhere->port()), client)) << c.what;

    auto waiting = std::async(std::launch::async, [&c, client] {
      char byte = 0;
      pollfd readable{client, POLLIN, 0};
      if (c.poll && ::poll(&readable, 1, 10000) != 1) return false;
      const ssize_t n = ::recv(client, &byte, 1, 0);
      return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);  // not the fail-safe
    });
    // Until the wait is seen to end: a shutdown before the wait began would prove nothing.
    const auto failSafe = std::chrono::steady_clock::now() + 10s;
    do platform::shutDownConnection(client);
    while (waiting.wait_for(20ms) != std::future_status::ready && std::chrono::steady_clock::now() < failSafe);
    ASSERT_EQ(waiting.wait_for(0s), std::future_status::ready) << c.what << ": the wait goes on";
    EXPECT_TRUE(waiting.get()) << c.what << ": the connection reads as ended";
    ::close(client);
  }
}

}  // namespace
}  // namespace vorla
