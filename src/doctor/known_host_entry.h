#pragma once
// Whether ~/.ssh/known_hosts lists a host at all, before any key of it is seen.
#include <string>
#include <string_view>

namespace vorla::doctor {

enum class KnownHost { Listed, NotListed, Unreadable };

// The largest known_hosts file read; a larger one counts as unreadable.
inline constexpr size_t kMaxKnownHostsBytes = 16u << 20;

// Hashed and plain entries count alike; a port other than 22 is looked up as
// "[host]:port", as an SSH client writes it. The file is read only when it is
// a regular file (a link to one is followed) of at most kMaxKnownHostsBytes:
// a FIFO, a device or a link to one is unreadable, never waited on.
KnownHost knownHostEntry(const std::string& knownHostsFile, const std::string& host, int port);

// The same for the file's text; Unreadable when a line is not in the format.
KnownHost knownHostListed(std::string_view knownHosts, const std::string& host, int port);

}  // namespace vorla::doctor
