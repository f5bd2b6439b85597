// The connections of this process on Windows. Socket handles are no small
// integers to count through, so the system's connection table comes first:
// only when it lists a connection of this process to the port are the
// process's handles searched for its socket (handle values are multiples of
// four, and a socket is one the system types as a pipe and that has a peer).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include <set>

#include "platform/socket_watch.h"
#include "platform/winsock_win32.h"

namespace vorla::platform {
namespace {

int portOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

int portOf(DWORD tablePort) { return ntohs(static_cast<u_short>(tablePort)); }

// The system's table of connections of one address family, with their owners.
std::vector<char> connectionTable(ULONG family) {
  std::vector<char> table;
  DWORD size = 0;
  DWORD rc = ERROR_INSUFFICIENT_BUFFER;
  for (int attempt = 0; attempt < 4 && rc == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
    table.resize(size);
    rc = GetExtendedTcpTable(table.empty() ? nullptr : table.data(), &size, FALSE, family,
                             TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
  }
  if (rc != NO_ERROR) table.clear();
  return table;
}

template <class Table>
void addOurLocalPorts(const std::vector<char>& bytes, int peerPort, std::set<int>& ports) {
  if (bytes.empty()) return;
  const auto* table = reinterpret_cast<const Table*>(bytes.data());
  const DWORD self = GetCurrentProcessId();
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const auto& row = table->table[i];
    // An owner of 0 is one the system could not tell (as under wine): it may be this process.
    const bool maybeOurs = row.dwOwningPid == self || row.dwOwningPid == 0;
    if (maybeOurs && portOf(row.dwRemotePort) == peerPort) ports.insert(portOf(row.dwLocalPort));
  }
}

// The local ports of the connections to peerPort that may be this process's.
std::set<int> ourLocalPorts(int peerPort) {
  std::set<int> ports;
  addOurLocalPorts<MIB_TCPTABLE_OWNER_PID>(connectionTable(AF_INET), peerPort, ports);
  addOurLocalPorts<MIB_TCP6TABLE_OWNER_PID>(connectionTable(AF_INET6), peerPort, ports);
  return ports;
}

// The handle values in use lie below four times the largest number of handles
// the process ever held at once; the margin covers a process that held twice
// as many as now, and some thousands more.
uintptr_t lastHandleValue() {
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return 4 * (2 * static_cast<uintptr_t>(count) + 4096);
}

bool addressOf(SOCKET s, sockaddr_storage& address, bool peer) {
  int size = sizeof address;
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  return (peer ? getpeername(s, raw, &size) : getsockname(s, raw, &size)) == 0;
}

}  // namespace

std::vector<SocketHandle> connectionsToPort(int peerPort) {
  std::vector<SocketHandle> found;
  const std::set<int> localPorts = ourLocalPorts(peerPort);
  if (localPorts.empty()) return found;
  startWinsock();
  const uintptr_t last = lastHandleValue();
  for (uintptr_t value = 4; value <= last; value += 4) {
    // Asked first, as it never waits: a socket is typed as a pipe. Other types
    // are never asked for addresses.
    if (GetFileType(reinterpret_cast<HANDLE>(value)) != FILE_TYPE_PIPE) continue;
    const SOCKET s = static_cast<SOCKET>(value);
    sockaddr_storage local{}, peer{};
    if (!addressOf(s, local, false) || !localPorts.count(portOf(local))) continue;
    if (addressOf(s, peer, true) && portOf(peer) == peerPort) found.push_back(static_cast<SocketHandle>(value));
  }
  return found;
}

// On Windows a local shutdown is not sure to end another thread's wait in
// select() or recv(); cancelling the socket's pending operations is, and the
// shutdown fails every later one.
void shutDownConnection(SocketHandle socket) {
  shutdown(socketOf(socket), SD_BOTH);
  CancelIoEx(reinterpret_cast<HANDLE>(socketOf(socket)), nullptr);
}

}  // namespace vorla::platform
