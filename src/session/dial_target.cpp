#include "session/dial_target.h"

namespace vorla {
namespace {

constexpr size_t kMaxHostName = 253;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isAlnum(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isHostName(const std::string& host) {
  if (host.empty() || host.size() > kMaxHostName || host.front() == '.' || host.front() == '-') return false;
  for (char c : host)
    if (!isAlnum(c) && c != '.' && c != '-' && c != '_') return false;
  return true;
}

bool isBracketedIpv6(const std::string& host) {
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  for (size_t i = 1; i + 1 < host.size(); ++i)
    if (!isHex(host[i]) && host[i] != ':' && host[i] != '.') return false;
  return true;
}

bool isPort(const std::string& port) {
  if (port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (!isDigit(c)) return false;
  const long value = std::stol(port);
  return value >= 1 && value <= 65535;
}

}  // namespace

std::optional<std::string> dialTargetProblem(const std::string& target) {
  const size_t colon = target.rfind(':');
  if (colon == std::string::npos) return "the target has no port";
  const std::string host = target.substr(0, colon), port = target.substr(colon + 1);
  if (!isPort(port)) return "the port is not a number from 1 to 65535";
  if (!isHostName(host) && !isBracketedIpv6(host))
    return "the host is not a host name, an IPv4 address or a bracketed IPv6 address";
  return std::nullopt;
}

std::string hostOfAuthority(const std::string& rest) {
  std::string authority = rest.substr(0, rest.find_first_of("/?#"));
  const size_t at = authority.rfind('@');
  return at == std::string::npos ? authority : authority.substr(at + 1);
}

}  // namespace vorla
