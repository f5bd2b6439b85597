/*
 * Opens a listening socket, accepts connections from it and moves bytes over them, with no call
 * waiting for the peer. Sockets are created non-blocking, and ioResult turns a call's return value
 * and errno into the status a caller acts on: go on, wait for readiness, or stop. Each object owns
 * its descriptor and closes it on destruction. A caller of sendFile keeps its own place in the
 * file and adds the bytes reported before the next call.
 */
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/sockios.h>
#include <sys/sendfile.h>
#endif

#include <cstring>

#include "platform/tcp.h"

namespace vorla::platform {
namespace {

// Fits the system's text into a longer message: "Address already in use" becomes "address already
// in use".
std::string lowerFirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

int fdOf(SocketHandle h) { return static_cast<int>(h); }

// The result of a read or write call that returned n.
IoResult ioResult(ssize_t n) {
  if (n > 0) return {IoResult::Status::Ok, static_cast<size_t>(n)};
  if (n == 0) return {IoResult::Status::Closed};
  // errno must still be the one the read or write left, so nothing may run between that call and
  // this function.
  if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoResult::Status::WouldBlock};
  return {IoResult::Status::Failed};
}

}  // namespace

TcpConnection::~TcpConnection() { ::close(fdOf(socket_)); }

IoResult TcpConnection::receive(char* buf, size_t cap) {
  ssize_t n;
  do n = ::recv(fdOf(socket_), buf, cap, 0);
  while (n < 0 && errno == EINTR);
  return ioResult(n);
}

IoResult TcpConnection::send(std::string_view first, std::string_view second, AfterSend after) {
  iovec parts[2] = {{const_cast<char*>(first.data()), first.size()}, {const_cast<char*>(second.data()), second.size()}};
  msghdr message{};
  message.msg_iov = parts;
  // An empty second part is left out, so one buffer is passed.
  message.msg_iovlen = second.empty() ? 1 : 2;
  int flags = MSG_NOSIGNAL;
#ifdef MSG_MORE
  // The close or shutdown that follows sends the rest, the end in the same packet.
  if (after == AfterSend::Ending) flags |= MSG_MORE;
#else
  (void)after;
#endif
  ssize_t n;
  do n = ::sendmsg(fdOf(socket_), &message, flags);
  while (n < 0 && errno == EINTR);
  // Nothing taken from a non-empty send means try later; ioResult would call it Closed.
  if (n == 0 && first.size() + second.size() > 0) return {IoResult::Status::WouldBlock};
  return ioResult(n);
}

std::optional<size_t> TcpConnection::unsentBytes() const {
  int queued = 0;
#if defined(__linux__)
  // Counts what is in the send queue, including bytes sent but not yet acknowledged by the peer.
  if (::ioctl(fdOf(socket_), SIOCOUTQ, &queued) != 0) return std::nullopt;
#elif defined(__APPLE__)
  socklen_t length = sizeof queued;
  if (::getsockopt(fdOf(socket_), SOL_SOCKET, SO_NWRITE, &queued, &length) != 0) return std::nullopt;
#else
  return std::nullopt;
#endif
  return queued < 0 ? std::nullopt : std::optional<size_t>(static_cast<size_t>(queued));
}

IoResult TcpConnection::sendFile(ReadOnlyFile& file, uint64_t offset, uint64_t count) {
  // Large pieces, but bounded so that one client cannot keep the thread long.
  const size_t piece = static_cast<size_t>(std::min<uint64_t>(count, 4u << 20));
#ifdef __linux__
  // With an explicit offset sendfile leaves the file's own position alone. The advance of this
  // copy is dropped, as the caller counts by the bytes returned.
  off_t at = static_cast<off_t>(offset);
  ssize_t n;
  do n = ::sendfile(fdOf(socket_), static_cast<int>(file.handle()), &at, piece);
  while (n < 0 && errno == EINTR);
  return ioResult(n);
#else
  // The socket may take less than was read: if it takes 10000 of 65536 bytes, the rest is read
  // again when the caller comes back with the offset moved by 10000.
  char buf[64 * 1024];
  const long long got = file.readAt(buf, std::min(piece, sizeof buf), offset);
  if (got <= 0) return {got == 0 ? IoResult::Status::Closed : IoResult::Status::Failed};
  return send(std::string_view(buf, static_cast<size_t>(got)));
#endif
}

void TcpConnection::holdPartialSegments(bool hold) {
#ifdef __linux__
  const int on = hold ? 1 : 0;
  ::setsockopt(fdOf(socket_), IPPROTO_TCP, TCP_CORK, &on, sizeof on);
#else
  (void)hold;  // macOS's TCP_NOPUSH does not send what it held when let go
#endif
}

void TcpConnection::shutdownSending() { ::shutdown(fdOf(socket_), SHUT_WR); }

void TcpConnection::resetOnClose() {
  // Lingering switched on with a time of zero seconds turns the later close into a reset.
  const linger abort{1, 0};
  ::setsockopt(fdOf(socket_), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

std::unique_ptr<TcpListener> TcpListener::open(int port, std::string& error) {
  const std::string where = "listen tcp :" + std::to_string(port) + ": ";
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const bool v6 = fd >= 0;
  // A system without IPv6 still gets a listener, for IPv4 alone.
  if (!v6) fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = where + "socket: " + lowerFirst(std::strerror(errno));
    return nullptr;
  }
  const int on = 1, off = 0;
  // SO_REUSEADDR only: a second server on the port must fail, not share it.
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  int rc;
  // With IPV6_V6ONLY off, the one IPv6 socket takes IPv4 clients too, so no second listener is
  // needed.
  if (v6) {
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_any;
    a.sin6_port = htons(static_cast<uint16_t>(port));
    rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  } else {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(static_cast<uint16_t>(port));
    rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  // listen is skipped when bind failed, so errno still belongs to the step named in the message.
  // The text is built before close, which could change errno.
  if (rc != 0 || ::listen(fd, 4096) != 0) {
    error = where + (rc != 0 ? "bind: " : "listen: ") + lowerFirst(std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<TcpListener>(new TcpListener(fd));
}

TcpListener::~TcpListener() { ::close(fdOf(socket_)); }

TcpListener::Accepted TcpListener::tryAccept() {
  for (;;) {
    // The flags are set as the socket is made, so no child process started meanwhile can inherit
    // it, and the connection is non-blocking from its first call.
    const int fd = ::accept4(fdOf(socket_), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      return {Accepted::Status::Connection, std::make_unique<TcpConnection>(fd), {}};
    }
    switch (errno) {
      // An interrupted call or a connection that broke while waiting says nothing about the
      // listener, so the next one is tried.
      case EINTR: case ECONNABORTED: case EPROTO: case EPERM:
        continue;
      case EAGAIN:
#if EWOULDBLOCK != EAGAIN
      case EWOULDBLOCK:
#endif
        return {Accepted::Status::NoneWaiting, nullptr, {}};
      // Kept apart from Failed because the listener still works: accepting can succeed again once
      // descriptors or memory are released.
      case EMFILE: case ENFILE: case ENOBUFS: case ENOMEM:
        return {Accepted::Status::Exhausted, nullptr, {}};
      default:
        return {Accepted::Status::Failed, nullptr, "accept tcp: " + lowerFirst(std::strerror(errno))};
    }
  }
}

size_t raiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    // The raised value counts only if the system accepts it: with 1024 soft and 4096 hard the
    // result is 4096, or 1024 when refused.
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? 0 : static_cast<size_t>(limit.rlim_cur);
}

}  // namespace vorla::platform
