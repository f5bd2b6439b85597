// The git host's SSH setting: "host", "host:port", "[v6]:port", "[v6]" or a
// bare IPv6 literal. What is taken has a host and a port of 1 to 65535, and is
// the address the check then reaches; a host and port written back the way an
// SSH client writes them reads as themselves; a port out of range, signed,
// blank or too long is refused, never wrapped.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "doctor/finding.h"
#include "doctor/server_checks.h"
#include "net/connection_probe.h"

// The check's connection, recorded instead of made.
namespace {
std::string g_probedHost;
int g_probedPort = 0;
}  // namespace

namespace vorla::net {
util::Result<Reached> probeTcp(const std::string& host, int port, std::chrono::milliseconds) {
  g_probedHost = host;
  g_probedPort = port;
  return util::Result<Reached>::failure("connection refused");
}
util::Result<Reached> probeUrl(const std::string&, std::chrono::milliseconds) {
  return util::Result<Reached>::failure("connection refused");
}
}  // namespace vorla::net

namespace {

using vorla::doctor::sshHostPort;

std::string written(const std::string& host, int port) {
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

void check(const std::string& setting) {
  const auto hp = sshHostPort(setting);
  g_probedHost.clear();
  g_probedPort = 0;
  const vorla::doctor::Finding finding = vorla::doctor::checkSshHost(setting, std::chrono::milliseconds(1));
  if (setting.empty()) {
    if (hp || g_probedPort != 0) __builtin_trap();
    return;
  }
  if (!hp) {
    if (g_probedPort != 0 || finding.outcome != vorla::doctor::Outcome::Failed) __builtin_trap();
    return;
  }
  if (hp->host.empty() || hp->port < 1 || hp->port > 65535) __builtin_trap();
  if (g_probedHost != hp->host || g_probedPort != hp->port) __builtin_trap();
  // A setting without ':' or brackets is a bare host on port 22.
  if (setting.find_first_of(":[") == std::string::npos && (hp->host != setting || hp->port != 22))
    __builtin_trap();
  // Written back and read again: the same address.
  if (hp->host.find_first_of("[]") == std::string::npos) {
    const auto again = sshHostPort(written(hp->host, hp->port));
    if (!again || again->host != hp->host || again->port != hp->port) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(std::string(reinterpret_cast<const char*>(data), size));

  FuzzedDataProvider in(data, size);
  const std::string host = in.ConsumeRandomLengthString(64);
  const int port = in.ConsumeIntegralInRange<int>(-2, 70000);
  const std::string portText = in.ConsumeBool() ? std::to_string(port) : in.ConsumeRandomLengthString(8);
  check(host + ":" + portText);
  check("[" + host + "]:" + portText);
  check("[" + host + "]");
  if (host.empty() || host.find_first_of("[]") != std::string::npos) return 0;
  const bool inRange = port >= 1 && port <= 65535;
  // "[h]:port" gives h and the port exactly when the port is in range.
  const auto bracketed = sshHostPort("[" + host + "]:" + std::to_string(port));
  if (inRange != bracketed.has_value()) __builtin_trap();
  if (bracketed && (bracketed->host != host || bracketed->port != port)) __builtin_trap();
  const auto alone = sshHostPort("[" + host + "]");
  if (!alone || alone->host != host || alone->port != 22) __builtin_trap();
  if (host.find(':') == std::string::npos) {
    const auto plain = sshHostPort(host + ":" + std::to_string(port));
    if (inRange != plain.has_value()) __builtin_trap();
    if (plain && (plain->host != host || plain->port != port)) __builtin_trap();
    // Signs, blanks and six digits are no port.
    for (const std::string& bad : {"+" + std::to_string(port), " " + std::to_string(port), std::string("022222"),
                                    std::string("-1"), std::string("0")})
      if (sshHostPort(host + ":" + bad)) __builtin_trap();
  }
  return 0;
}
