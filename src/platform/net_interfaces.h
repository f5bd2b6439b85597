#pragma once
// The network interfaces of the machine with their addresses.
#include <string>
#include <vector>

namespace vorla::platform {

struct NetInterface {
  std::string name;
  std::vector<std::string> addresses;  // "10.8.0.2", "fe80::1"
};

// The interfaces in system order; the error text is empty on success.
std::vector<NetInterface> listNetInterfaces(std::string& error);

}  // namespace vorla::platform
