#pragma once
// Winsock for the socket files of the Windows platform layer (Windows files only).
#include <winsock2.h>

#include <cstdint>
#include <mutex>

namespace vorla::platform {

// Starts Winsock once per process; it stays up until the process ends.
inline void startWinsock() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

inline SOCKET socketOf(std::intptr_t handle) { return static_cast<SOCKET>(handle); }

}  // namespace vorla::platform
