#pragma once
// The TCP connections this process holds, found by their sockets, for a
// watchdog that must end a connection opened inside a library that offers no
// time-out of its own.
#include <vector>

#include "platform/socket_handle.h"

namespace vorla::platform {

// The sockets of this process connected to a peer that listens on peerPort.
std::vector<SocketHandle> connectionsToPort(int peerPort);

// Ends both directions of the connection: a read or a wait for one that is
// blocked on it returns at once, and every later call on it fails. The socket
// stays open for its owner to close.
void shutDownConnection(SocketHandle socket);

}  // namespace vorla::platform
