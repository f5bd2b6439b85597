#pragma once
// The devops target "host:port" checked before it is dialled.
#include <optional>
#include <string>

namespace vorla {

// Why the target cannot be dialled, or nullopt when it is a host name, an IPv4
// literal or a bracketed IPv6 literal, a colon and a port of 1 to 65535.
std::optional<std::string> dialTargetProblem(const std::string& target);

// The host of a URL without its scheme: user information is dropped, and a
// path, query or fragment ends it ("u:pw@h/x?y" gives "h").
std::string hostOfAuthority(const std::string& rest);

}  // namespace vorla
