// The watchdog's view of the process's connections on Windows: the system's
// connection table and the process's socket handles find the socket
// connected to a port, and a wait on it ends from another thread.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <future>

#include "platform/socket_watch.h"
#include "platform/tcp.h"

namespace vorla {
namespace {

using namespace std::chrono_literals;

SOCKET connectToLoopback(int family, int port) {
  const SOCKET s = ::socket(family, SOCK_STREAM, IPPROTO_TCP);
  const DWORD failSafe = 10000;  // only a failing test reads this long
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&failSafe), sizeof failSafe);
  sockaddr_storage address{};
  int size = 0;
  if (family == AF_INET6) {
    auto& a = reinterpret_cast<sockaddr_in6&>(address);
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    a.sin6_port = htons(static_cast<u_short>(port));
    size = sizeof a;
  } else {
    auto& a = reinterpret_cast<sockaddr_in&>(address);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<u_short>(port));
    size = sizeof a;
  }
  if (::connect(s, reinterpret_cast<sockaddr*>(&address), size) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

bool has(const std::vector<platform::SocketHandle>& sockets, SOCKET s) {
  return std::find(sockets.begin(), sockets.end(), static_cast<platform::SocketHandle>(s)) != sockets.end();
}

// The library waits the way libssh2 does (select() until the socket turns
// readable) or in a read; the server never answers.
TEST(SocketWatchWindows, FindsTheConnectionToAPortAndEndsAWaitOnIt) {
  std::string error;
  const auto server = platform::TcpListener::open(0, error);
  const auto elsewhere = platform::TcpListener::open(0, error);
  ASSERT_TRUE(server && elsewhere) << error;
  const struct Case {
    const char* what;
    int family;
    bool select;
  } cases[] = {{"IPv4, in select()", AF_INET, true}, {"IPv6, in a read", AF_INET6, false}};
  for (const auto& c : cases) {
    const SOCKET client = connectToLoopback(c.family, server->port());
    ASSERT_NE(client, INVALID_SOCKET) << c.what;
    const auto found = platform::connectionsToPort(server->port());
    EXPECT_TRUE(has(found, client)) << c.what;
    EXPECT_FALSE(has(found, static_cast<SOCKET>(server->handle()))) << c.what << ": a listener has no peer";
    EXPECT_FALSE(has(platform::connectionsToPort(elsewhere->port()), client)) << c.what;

    auto waiting = std::async(std::launch::async, [&c, client] {
      if (c.select) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(client, &readable);
        timeval failSafe{10, 0};
        if (::select(0, &readable, nullptr, nullptr, &failSafe) == 0) return false;
      }
      char byte = 0;
      const int n = ::recv(client, &byte, 1, 0);
      return n == 0 || (n < 0 && WSAGetLastError() != WSAETIMEDOUT);  // not the fail-safe
    });
    // Until the wait is seen to end: a shutdown before the wait began would prove nothing.
    const auto failSafe = std::chrono::steady_clock::now() + 10s;
    do platform::shutDownConnection(static_cast<platform::SocketHandle>(client));
    while (waiting.wait_for(20ms) != std::future_status::ready && std::chrono::steady_clock::now() < failSafe);
    ASSERT_EQ(waiting.wait_for(0s), std::future_status::ready) << c.what << ": the wait goes on";
    EXPECT_TRUE(waiting.get()) << c.what << ": the connection reads as ended";
    closesocket(client);
  }
}

}  // namespace
}  // namespace vorla
