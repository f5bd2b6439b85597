#pragma once
// The TCP connections this process holds, found by their descriptors, for a
// watchdog that must end a connection opened inside a library that offers no
// time-out of its own.
#include <vector>

namespace vorla::platform {

// The descriptors of the connected sockets whose peer listens on peerPort.
std::vector<int> connectionsToPort(int peerPort);

// Ends both directions of the connection: a read blocked on it returns at once.
void shutDownConnection(int descriptor);

}  // namespace vorla::platform
