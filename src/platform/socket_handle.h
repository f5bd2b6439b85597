#pragma once
#include <cstdint>

namespace vorla::platform {

// A socket as the system names it (a descriptor on POSIX, a SOCKET on Windows).
using SocketHandle = std::intptr_t;

}  // namespace vorla::platform
