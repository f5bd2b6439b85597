// The network adapters with their unicast addresses, named as the system shows
// them ("Ethernet", "Wi-Fi").
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <vector>

#include "platform/net_interfaces.h"
#include "platform/wide_text_win32.h"

namespace vorla::platform {
namespace {

// Gives an empty string for a null address, a family other than IPv4 and IPv6, or a failed
// conversion, since the buffer starts zeroed; the caller leaves such addresses out.
std::string addressText(const SOCKET_ADDRESS& address) {
  char text[INET6_ADDRSTRLEN] = {};
  const sockaddr* raw = address.lpSockaddr;
  if (!raw) return {};
  if (raw->sa_family == AF_INET)
    InetNtopA(AF_INET, &reinterpret_cast<const sockaddr_in*>(raw)->sin_addr, text, sizeof text);
  else if (raw->sa_family == AF_INET6)
    InetNtopA(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(raw)->sin6_addr, text, sizeof text);
  return text;
}

}  // namespace

std::vector<NetInterface> listNetInterfaces(std::string& error) {
  constexpr ULONG kFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  // This starting value lets the loop run its first pass. On overflow the call writes the needed
  // size: if 16384 bytes are too few and it asks for 20000, the next pass resizes to 20000. A
  // fourth overflow ends in the error branch below.
  ULONG rc = ERROR_BUFFER_OVERFLOW;
  // The list can grow between the two calls: a few tries with the size asked for.
  for (int attempt = 0; attempt < 4 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    rc = GetAdaptersAddresses(AF_UNSPEC, kFlags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()),
                              &size);
  }
  // Finding no adapters counts as success with an empty list.
  if (rc == ERROR_NO_DATA) {
    error.clear();
    return {};
  }
  if (rc != NO_ERROR) {
    error = "route ip+net: " + systemErrorText(rc);
    return {};
  }
  std::vector<NetInterface> out;
  // The nodes and the strings they point to lie inside buffer, so it must stay alive and unresized
  // during the walk.
  for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a; a = a->Next) {
    NetInterface entry{a->FriendlyName ? narrow(a->FriendlyName) : std::string(a->AdapterName), {}};
    for (auto* u = a->FirstUnicastAddress; u; u = u->Next)
      if (std::string text = addressText(u->Address); !text.empty()) entry.addresses.push_back(text);
    // Added even when it has no addresses.
    out.push_back(std::move(entry));
  }
  error.clear();
  return out;
}

}  // namespace vorla::platform
