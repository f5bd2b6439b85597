// The port a listener is bound to: the same getsockname on every system,
// only the headers and the socket's type differ.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include "platform/tcp.h"

namespace vorla::platform {

int TcpListener::port() const {
#ifdef _WIN32
  const SOCKET native = static_cast<SOCKET>(socket_);
#else
  const int native = static_cast<int>(socket_);
#endif
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  if (::getsockname(native, reinterpret_cast<sockaddr*>(&a), &len) != 0) return -1;
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
}

}  // namespace vorla::platform
