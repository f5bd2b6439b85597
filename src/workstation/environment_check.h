#pragma once
// The workstation test before developer, up, down and review: git, the tool,
// a VPN connection.
#include <string>
#include <vector>

#include "platform/net_interfaces.h"

namespace vorla::workstation {

// Whether one of the interfaces is a VPN carrying an address. Pure.
bool vpnAmong(const std::vector<platform::NetInterface>& interfaces);

// Lists the interfaces; prints "❌ No Vpn connected." when none is a VPN.
bool isVPNConnected();

}  // namespace vorla::workstation
