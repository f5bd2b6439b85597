/*
 * Tests whether the workstation has git, the KubeSync tool and a VPN connection, and prints the
 * result of each. CheckExecutable runs the tests in that order; the VPN test lists the network
 * interfaces and passes them to vpnAmong, which looks at names and addresses alone. Only a missing
 * git reaches the caller through the returned text, while the other two results are just printed.
 */
#include "workstation/environment_check.h"

#include "console/io.h"
#include "util/sanitize.h"
#include "platform/child_process.h"
#include "workstation/commands.h"
#include "workstation/tool_download.h"

namespace vorla::workstation {
namespace {

// The marker may stand anywhere in the name, so "utun3" and "wg0" both match.
bool isVpnName(const std::string& name) {
  for (const char* marker : {"tun", "tap", "ppp", "utun", "wg"})
    if (name.find(marker) != std::string::npos) return true;
  return false;
}

// Loopback and link-local addresses, such as "fe80::1", do not show a connection, as an interface
// can hold them without one.
bool usableAddress(const std::string& address) {
  return !address.empty() && address.rfind("fe80::", 0) != 0 && address != "127.0.0.1";
}

}  // namespace

bool vpnAmong(const std::vector<platform::NetInterface>& interfaces) {
  for (const auto& i : interfaces) {
    if (!isVpnName(i.name)) continue;
    for (const auto& a : i.addresses)
      if (usableAddress(a)) return true;
  }
  return false;
}

bool isVPNConnected() {
  std::string error;
  const auto interfaces = platform::listNetInterfaces(error);
  if (!error.empty()) {
    io::out() << "Error retrieving network interfaces: " << error << "\n";
    return false;
  }
  if (vpnAmong(interfaces)) return true;
  io::out() << "❌ No Vpn connected.\n";
  return false;
}

}  // namespace vorla::workstation

namespace vorla {

std::string CheckExecutable() {
  std::string missing;
  io::out() << "Checking Git " << std::flush;
  if (!platform::findExecutable("git").empty()) io::out() << "✅ \n";
  else missing += "❌ The component \"git\" is missing\n";
  io::out() << "Checking KubeSync " << std::flush;
  const auto tool = workstation::ensureOkteto();
  if (!tool.ok()) io::out() << "❌  " << util::shownText(tool.error()) << "\n";
  else io::out() << "✅ \n";
  io::out() << "Checking Vpn " << std::flush;
  if (workstation::isVPNConnected()) io::out() << "✅ Vpn active!\n";
  else io::out() << "❌ No Vpn connected.\n";
  return missing;
}

}  // namespace vorla
