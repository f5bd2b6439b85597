#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/tcp.h"

namespace vorla::platform {
namespace {

// Waits for the descriptor to become ready; false on time-out or error.
bool waitReady(int fd, short events, Millis timeout) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

std::string lowerFirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

}  // namespace

TcpConnection::~TcpConnection() { ::close(fd_); }

TcpConnection::Status TcpConnection::receive(char* buf, size_t cap, size_t& got, Millis timeout) {
  got = 0;
  for (;;) {
    const ssize_t n = ::recv(fd_, buf, cap, 0);
    if (n > 0) {
      got = static_cast<size_t>(n);
      return Status::Ok;
    }
    if (n == 0) return Status::Closed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Status::Failed;
    if (!waitReady(fd_, POLLIN, timeout)) return Status::TimedOut;
  }
}

bool TcpConnection::sendAll(std::string_view bytes, Millis stall) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!waitReady(fd_, POLLOUT, stall)) return false;
  }
  return true;
}

void TcpConnection::closeGracefully() {
  ::shutdown(fd_, SHUT_WR);
  char sink[4096];
  const auto until = std::chrono::steady_clock::now() + Millis(1000);
  size_t dropped = 0;
  while (dropped < (1u << 20) && std::chrono::steady_clock::now() < until) {
    size_t got = 0;
    if (receive(sink, sizeof sink, got, Millis(200)) != Status::Ok) break;
    dropped += got;
  }
}

std::unique_ptr<TcpListener> TcpListener::open(int port, std::string& error) {
  const std::string where = "listen tcp :" + std::to_string(port) + ": ";
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool v6 = fd >= 0;
  if (!v6) fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = where + "socket: " + lowerFirst(std::strerror(errno));
    return nullptr;
  }
  const int on = 1, off = 0;
  // SO_REUSEADDR only: a second server on the port must fail, not share it.
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  int rc;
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
  if (rc != 0 || ::listen(fd, 1024) != 0) {
    error = where + (rc != 0 ? "bind: " : "listen: ") + lowerFirst(std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<TcpListener>(new TcpListener(fd));
}

TcpListener::~TcpListener() { ::close(fd_); }

std::unique_ptr<TcpConnection> TcpListener::accept(std::string& error) {
  for (;;) {
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      return std::make_unique<TcpConnection>(fd);
    }
    switch (errno) {
      case EINTR: case ECONNABORTED: case EPROTO: case EPERM:
        continue;
      case EMFILE: case ENFILE: case ENOBUFS: case ENOMEM:
        std::this_thread::sleep_for(Millis(50));  // until a connection ends
        continue;
      default:
        error = "accept tcp: " + lowerFirst(std::strerror(errno));
        return nullptr;
    }
  }
}

void raiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

std::unique_ptr<ReadOnlyFile> ReadOnlyFile::openRegular(const std::string& path) {
  // Non-blocking, so that a pipe put at the path cannot hold the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<ReadOnlyFile>(new ReadOnlyFile(fd, static_cast<uint64_t>(st.st_size)));
}

ReadOnlyFile::~ReadOnlyFile() { ::close(fd_); }

long long ReadOnlyFile::readAt(char* buf, size_t cap, uint64_t offset) {
  for (;;) {
    const ssize_t n = ::pread(fd_, buf, cap, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long long>(n);
  }
}

}  // namespace vorla::platform
