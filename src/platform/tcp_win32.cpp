// Plain TCP on Winsock, and read-only files through the C runtime. tcp.h keeps
// sockets in an int: Windows handle values are 32-bit significant (a 32-bit
// process can share them), so a SOCKET survives the round trip.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/tcp.h"
#include "platform/wide_text_win32.h"

namespace vorla::platform {
namespace {

SOCKET socketOf(int fd) { return static_cast<SOCKET>(static_cast<unsigned int>(fd)); }
int fdOf(SOCKET s) { return static_cast<int>(static_cast<unsigned int>(s)); }

void startWinsock() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

// Waits for the socket to become ready; false on time-out or error.
bool waitReady(SOCKET s, short events, Millis timeout) {
  WSAPOLLFD p{s, events, 0};
  return WSAPoll(&p, 1, static_cast<int>(timeout.count())) > 0;
}

std::string errorText(int code) {
  std::string text = systemErrorText(static_cast<DWORD>(code));
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

}  // namespace

TcpConnection::~TcpConnection() { closesocket(socketOf(fd_)); }

TcpConnection::Status TcpConnection::receive(char* buf, size_t cap, size_t& got, Millis timeout) {
  got = 0;
  const int want = cap > (1u << 30) ? (1 << 30) : static_cast<int>(cap);
  for (;;) {
    const int n = ::recv(socketOf(fd_), buf, want, 0);
    if (n > 0) {
      got = static_cast<size_t>(n);
      return Status::Ok;
    }
    if (n == 0) return Status::Closed;
    if (WSAGetLastError() != WSAEWOULDBLOCK) return Status::Failed;
    if (!waitReady(socketOf(fd_), POLLRDNORM, timeout)) return Status::TimedOut;
  }
}

bool TcpConnection::sendAll(std::string_view bytes, Millis stall) {
  while (!bytes.empty()) {
    const int want = bytes.size() > (1u << 30) ? (1 << 30) : static_cast<int>(bytes.size());
    const int n = ::send(socketOf(fd_), bytes.data(), want, 0);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && WSAGetLastError() != WSAEWOULDBLOCK) return false;
    if (!waitReady(socketOf(fd_), POLLWRNORM, stall)) return false;
  }
  return true;
}

void TcpConnection::closeGracefully() {
  ::shutdown(socketOf(fd_), SD_SEND);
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
  if (rc != 0 || ::listen(s, SOMAXCONN) != 0) {
    error = where + (rc != 0 ? "bind: " : "listen: ") + errorText(WSAGetLastError());
    closesocket(s);
    return nullptr;
  }
  return std::unique_ptr<TcpListener>(new TcpListener(fdOf(s)));
}

TcpListener::~TcpListener() { closesocket(socketOf(fd_)); }

std::unique_ptr<TcpConnection> TcpListener::accept(std::string& error) {
  for (;;) {
    const SOCKET s = ::accept(socketOf(fd_), nullptr, nullptr);
    if (s != INVALID_SOCKET) {
      u_long nonBlocking = 1;
      ::ioctlsocket(s, FIONBIO, &nonBlocking);
      const BOOL on = TRUE;
      ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
      return std::make_unique<TcpConnection>(fdOf(s));
    }
    switch (const int code = WSAGetLastError()) {
      case WSAEINTR: case WSAECONNRESET: case WSAECONNABORTED:
        continue;
      case WSAEMFILE: case WSAENOBUFS:
        std::this_thread::sleep_for(Millis(50));  // until a connection ends
        continue;
      default:
        error = "accept tcp: " + errorText(code);
        return nullptr;
    }
  }
}

// Windows has no per-process limit of open sockets to raise.
void raiseOpenFileLimit() {}

// Slashes are read as backslashes, so a path without a drive letter such as
// "/download/prod/win/vorlasdk.zip" starts at the root of the current drive
// (wine would otherwise take a leading slash for its host's root). Others may
// still replace or delete the file while it is served.
std::unique_ptr<ReadOnlyFile> ReadOnlyFile::openRegular(const std::string& path) {
  std::wstring native = widen(path);
  std::replace(native.begin(), native.end(), L'/', L'\\');
  const HANDLE h = CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) {
    CloseHandle(h);
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(h);
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  return std::unique_ptr<ReadOnlyFile>(new ReadOnlyFile(fd, static_cast<uint64_t>(size.QuadPart)));
}

ReadOnlyFile::~ReadOnlyFile() { _close(fd_); }

long long ReadOnlyFile::readAt(char* buf, size_t cap, uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD want = cap > (1u << 30) ? (1u << 30) : static_cast<DWORD>(cap);
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  if (ReadFile(h, buf, want, &got, &at)) return static_cast<long long>(got);
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

}  // namespace vorla::platform
