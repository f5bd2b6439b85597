/*
 * Probes each server by connecting only and turns the result into one finding. An empty setting
 * ends as not checked before any connection is tried, and an SSH setting that cannot be read as
 * host and port fails before the probe. sshHostPort does that reading; the known hosts check uses
 * it too, so both look at the same host and port.
 */
#include "doctor/server_checks.h"

#include "doctor/shown_address.h"
#include "net/connection_probe.h"

namespace vorla::doctor {
namespace {

// The address of the tracker and of the git host comes with the login; the
// settings only let the doctor check them beforehand, so unset is no fault.
Finding notSet(const std::string& name, const std::string& setting) {
  return notChecked(name + " not checked: " + setting + " is not set",
                    "to check it, set " + setting + " in ~/.vorlasdk/.env to the address the platform gives for it");
}

}  // namespace

Finding checkWebService(const std::string& name, const std::string& url, const std::string& setting,
                        std::chrono::milliseconds timeout) {
  if (url.empty()) return notSet(name, setting);
  const auto reached = net::probeUrl(url, timeout);
  const std::string shown = shownAddress(url);
  if (!reached.ok())
    return fail(name + " " + shown + " not reachable: " + reached.error(),
                "check your network or VPN, and " + setting + (setting == "Host" ? " and Env" : ""));
  const auto& r = reached.value();
  if (!r.tls) return pass(name + " " + shown + " reachable, without TLS");
  return pass(name + " " + shown + " reachable over TLS; certificate " + r.certSubject + ", valid until " +
              r.certExpiry);
}

std::optional<HostPort> sshHostPort(const std::string& setting) {
  HostPort hp;
  std::string port;
  if (setting.empty()) return std::nullopt;
  // [v6]:2222 has its closing bracket at 3: the host is the 2 characters from 1, and the port
  // starts at 5. Text after the bracket must begin with a colon.
  if (setting.front() == '[') {
    const size_t close = setting.find(']');
    if (close == std::string::npos) return std::nullopt;
    hp.host = setting.substr(1, close - 1);
    if (close + 1 < setting.size()) {
      if (setting[close + 1] != ':') return std::nullopt;
      port = setting.substr(close + 2);
    }
  } else if (const size_t colon = setting.find(':');
             colon != std::string::npos && setting.find(':', colon + 1) == std::string::npos) {
    // Exactly one colon separates host and port; with two or more the whole text is taken as a
    // bare IPv6 literal. A colon with nothing after it leaves the port at 22.
    hp.host = setting.substr(0, colon);
    port = setting.substr(colon + 1);
  } else {
    hp.host = setting;
  }
  if (!port.empty()) {
    // At most five digits reach stoi, so the value cannot exceed 99999 and the conversion cannot
    // throw; 70000 is then turned down by the range.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    hp.port = std::stoi(port);
    if (hp.port < 1 || hp.port > 65535) return std::nullopt;
  }
  // Turns down :22 and []:22, whose port is fine but whose host is empty.
  if (hp.host.empty()) return std::nullopt;
  return hp;
}

Finding checkSshHost(const std::string& setting, std::chrono::milliseconds timeout) {
  const std::string name = "git host for SSH";
  if (setting.empty()) return notSet(name, "VORLA_GIT_SSH_HOST");
  const auto hp = sshHostPort(setting);
  const std::string shown = shownAddress(setting);
  if (!hp)
    return fail(name + " " + shown + " is no host name with an optional port",
                "write VORLA_GIT_SSH_HOST=<host> or <host>:<port>");
  const auto reached = net::probeTcp(hp->host, hp->port, timeout);
  if (!reached.ok())
    return fail(name + " " + shown + " not reachable on port " + std::to_string(hp->port) + ": " + reached.error(),
                "check your network or VPN, and VORLA_GIT_SSH_HOST");
  return pass(name + " " + hp->host + " reachable on port " + std::to_string(hp->port));
}

}  // namespace vorla::doctor
