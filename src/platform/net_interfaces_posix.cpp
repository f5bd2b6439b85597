/*
 * Walks the getifaddrs list, which can hold several nodes for one interface, and merges nodes of
 * the same name into one entry, in order of first appearance.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>

#include "platform/net_interfaces.h"

namespace vorla::platform {

std::vector<NetInterface> listNetInterfaces(std::string& error) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    error = std::string("route ip+net: ") + std::strerror(errno);
    return {};
  }
  std::vector<NetInterface> out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    // Looked up afresh for each node, because emplace_back may move the entries and leave an older
    // pointer dangling.
    NetInterface* entry = nullptr;
    for (auto& i : out)
      if (i.name == a->ifa_name) entry = &i;
    if (!entry) entry = &out.emplace_back(NetInterface{a->ifa_name, {}});
    // Checked after the entry is made, so an interface without an address is still listed.
    if (!a->ifa_addr) continue;
    char text[INET6_ADDRSTRLEN] = {};
    if (a->ifa_addr->sa_family == AF_INET)
      ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
    else if (a->ifa_addr->sa_family == AF_INET6)
      ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(a->ifa_addr)->sin6_addr, text, sizeof text);
    // Other address families leave the text empty and are skipped.
    if (*text) entry->addresses.push_back(text);
  }
  ::freeifaddrs(list);
  error.clear();
  return out;
}

}  // namespace vorla::platform
