// Socket handles are no small integers here: the watchdog finds none and the
// transfer waits for the library's own end.
#include "platform/socket_watch.h"

namespace vorla::platform {

std::vector<int> connectionsToPort(int) { return {}; }

void shutDownConnection(int) {}

}  // namespace vorla::platform
