#pragma once
// A blocking loopback client for the Windows socket tests, its reads bounded
// by a fail-safe that only a failing test ever reaches.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <string>

namespace vorla::test {

constexpr std::chrono::milliseconds kLoopbackFailSafe{10000};

// A blocking loopback client, its reads bounded by the fail-safe.
class LoopbackClient {
 public:
  LoopbackClient(int family, int port) : socket_(::socket(family, SOCK_STREAM, IPPROTO_TCP)) {
    const DWORD ms = static_cast<DWORD>(kLoopbackFailSafe.count());
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
    if (family == AF_INET6) {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_addr = in6addr_loopback;
      a.sin6_port = htons(static_cast<u_short>(port));
      connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<u_short>(port));
      connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
  }
  ~LoopbackClient() { closesocket(socket_); }
  bool connected() const { return connected_; }
  void send(const std::string& bytes) { ::send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0); }
  void shutdownSending() { ::shutdown(socket_, SD_SEND); }
  // Everything up to the peer's end; the Winsock error when the stream ends otherwise.
  std::string readToEnd(int& error) {
    std::string all;
    char buf[64 * 1024];
    for (;;) {
      const int n = ::recv(socket_, buf, sizeof buf, 0);
      if (n <= 0) {
        error = n == 0 ? 0 : WSAGetLastError();
        return all;
      }
      all.append(buf, static_cast<size_t>(n));
    }
  }

 private:
  SOCKET socket_;
  bool connected_ = false;
};

}  // namespace vorla::test
