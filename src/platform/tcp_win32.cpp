// Plain TCP on Winsock: every socket is non-blocking, WSAEWOULDBLOCK is
// "would block". Files go out through a buffer (read, then send what the
// socket takes now), as TransmitFile blocks its caller or needs overlapped I/O.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>

#include "platform/tcp.h"
#include "platform/wide_text_win32.h"
#include "platform/winsock_win32.h"

namespace vorla::platform {
namespace {

std::string errorText(int code) {
  if (code == WSAEADDRINUSE) return "address already in use";  // the same words as on the other systems
  std::string text = systemErrorText(static_cast<DWORD>(code));
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

// A length Winsock takes in an int.
int clampedLength(size_t size) { return static_cast<int>(std::min<size_t>(size, 1u << 30)); }

// The result of a recv or send call that returned n.
IoResult ioResult(int n) {
  if (n > 0) return {IoResult::Status::Ok, static_cast<size_t>(n)};
  if (n == 0) return {IoResult::Status::Closed};
  if (WSAGetLastError() == WSAEWOULDBLOCK) return {IoResult::Status::WouldBlock};
  return {IoResult::Status::Failed};
}

// Non-blocking, and not inherited by child processes.
bool prepare(SOCKET s) {
  u_long nonBlocking = 1;
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return ::ioctlsocket(s, FIONBIO, &nonBlocking) == 0;
}

}  // namespace

TcpConnection::~TcpConnection() { closesocket(socketOf(socket_)); }

IoResult TcpConnection::receive(char* buf, size_t cap) {
  int n;
  do n = ::recv(socketOf(socket_), buf, clampedLength(cap), 0);
  while (n < 0 && WSAGetLastError() == WSAEINTR);
  return ioResult(n);
}

IoResult TcpConnection::send(std::string_view first, std::string_view second, AfterSend) {
  WSABUF parts[2] = {{static_cast<ULONG>(clampedLength(first.size())), const_cast<char*>(first.data())},
                     {static_cast<ULONG>(clampedLength(second.size())), const_cast<char*>(second.data())}};
  // A first part longer than one call takes goes out alone.
  const DWORD count = second.empty() || parts[0].len < first.size() ? 1 : 2;
  DWORD sent = 0;
  int rc;
  do rc = ::WSASend(socketOf(socket_), parts, count, &sent, 0, nullptr, nullptr);
  while (rc != 0 && WSAGetLastError() == WSAEINTR);
  if (rc != 0) return {WSAGetLastError() == WSAEWOULDBLOCK ? IoResult::Status::WouldBlock : IoResult::Status::Failed};
  if (sent == 0 && first.size() + second.size() > 0) return {IoResult::Status::WouldBlock};
  return {IoResult::Status::Ok, static_cast<size_t>(sent)};
}

// What the socket does not take now is read again at the next call, which
// starts where the caller has got to.
// Windows does not say how much of what was sent the peer has not taken.
std::optional<size_t> TcpConnection::unsentBytes() const { return std::nullopt; }

IoResult TcpConnection::sendFile(ReadOnlyFile& file, uint64_t offset, uint64_t count) {
  // Large pieces, but bounded so that one client cannot keep the thread long.
  const uint64_t piece = std::min<uint64_t>(count, 4u << 20);
  char buf[64 * 1024];
  uint64_t sent = 0;
  while (sent < piece) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(piece - sent, sizeof buf));
    const long long got = file.readAt(buf, want, offset + sent);
    if (got <= 0) {
      if (sent > 0) break;  // the next call reports it
      return {got == 0 ? IoResult::Status::Closed : IoResult::Status::Failed};
    }
    const IoResult r = send(std::string_view(buf, static_cast<size_t>(got)));
    if (r.status != IoResult::Status::Ok) {
      if (sent > 0) break;
      return r;
    }
    sent += r.bytes;
    if (r.bytes < static_cast<size_t>(got)) break;  // the socket is full for now
  }
  return {IoResult::Status::Ok, static_cast<size_t>(sent)};
}

void TcpConnection::holdPartialSegments(bool) {}

void TcpConnection::shutdownSending() { ::shutdown(socketOf(socket_), SD_SEND); }

void TcpConnection::resetOnClose() {
  const linger abort{1, 0};
  ::setsockopt(socketOf(socket_), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
}

std::unique_ptr<TcpListener> TcpListener::open(int port, std::string& error) {
  startWinsock();
  const std::string where = "listen tcp :" + std::to_string(port) + ": ";
  SOCKET s = WSASocketW(AF_INET6, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  const bool v6 = s != INVALID_SOCKET;
  if (!v6) s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) {
    error = where + "socket: " + errorText(WSAGetLastError());
    return nullptr;
  }
  // Exclusive use: a second server on the port must fail, not share it.
  const BOOL on = TRUE;
  const DWORD off = 0;
  ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  int rc;
  if (v6) {
    ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&off), sizeof off);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_any;
    a.sin6_port = htons(static_cast<u_short>(port));
    rc = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  } else {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(static_cast<u_short>(port));
    rc = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  if (rc != 0 || ::listen(s, SOMAXCONN) != 0 || !prepare(s)) {
    error = where + (rc != 0 ? "bind: " : "listen: ") + errorText(WSAGetLastError());
    closesocket(s);
    return nullptr;
  }
  return std::unique_ptr<TcpListener>(new TcpListener(static_cast<SocketHandle>(s)));
}

TcpListener::~TcpListener() { closesocket(socketOf(socket_)); }

TcpListener::Accepted TcpListener::tryAccept() {
  for (;;) {
    const SOCKET s = ::accept(socketOf(socket_), nullptr, nullptr);
    if (s != INVALID_SOCKET) {
      if (!prepare(s)) {
        closesocket(s);
        continue;
      }
      const BOOL on = TRUE;
      ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
      return {Accepted::Status::Connection, std::make_unique<TcpConnection>(static_cast<SocketHandle>(s)), {}};
    }
    switch (const int code = WSAGetLastError()) {
      case WSAEINTR: case WSAECONNRESET: case WSAECONNABORTED:
        continue;
      case WSAEWOULDBLOCK:
        return {Accepted::Status::NoneWaiting, nullptr, {}};
      case WSAEMFILE: case WSAENOBUFS:
        return {Accepted::Status::Exhausted, nullptr, {}};
      default:
        return {Accepted::Status::Failed, nullptr, "accept tcp: " + errorText(code)};
    }
  }
}

// Windows has no per-process limit of open sockets to raise.
size_t raiseOpenFileLimit() { return 0; }

}  // namespace vorla::platform
