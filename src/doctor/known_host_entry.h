#pragma once
// Whether ~/.ssh/known_hosts lists a host at all, before any key of it is seen.
#include <string>

namespace vorla::doctor {

enum class KnownHost { Listed, NotListed, Unreadable };

// Hashed and plain entries count alike; a port other than 22 is looked up as
// "[host]:port", as an SSH client writes it.
KnownHost knownHostEntry(const std::string& knownHostsFile, const std::string& host, int port);

}  // namespace vorla::doctor
