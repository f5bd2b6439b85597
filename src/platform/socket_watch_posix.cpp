/*
 * Looks for this process's sockets by asking each descriptor number for its peer, and ends such a
 * connection with a shutdown that leaves the descriptor open for its owner to close.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "platform/socket_watch.h"

namespace vorla::platform {

std::vector<SocketHandle> connectionsToPort(int peerPort) {
  std::vector<SocketHandle> found;
  const long open = sysconf(_SC_OPEN_MAX);
  // A limit of -1 (none told) becomes 256, and 1048576 becomes 65536; higher descriptors are not
  // looked at.
  const int last = static_cast<int>(std::clamp(open, 256L, 65536L));
  for (int fd = 0; fd < last; ++fd) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    // Unused numbers, files, pipes and unconnected sockets fail here.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) continue;
    int port = -1;
    if (peer.ss_family == AF_INET) port = ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port);
    if (peer.ss_family == AF_INET6) port = ntohs(reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port);
    if (port == peerPort) found.push_back(fd);
  }
  return found;
}

void shutDownConnection(SocketHandle socket) { ::shutdown(static_cast<int>(socket), SHUT_RDWR); }

}  // namespace vorla::platform
