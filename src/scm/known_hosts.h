#pragma once
// Host keys are checked against ~/.ssh/known_hosts under the user's home
// directory, as an SSH client does; nothing is ever added to the file.
#include <string>

namespace vorla::scm {

enum class HostKeyType { Rsa, Ecdsa256, Ecdsa384, Ecdsa521, Ed25519, Unknown };

// Empty when the raw host key is listed for the host (on port 22); otherwise
// a text naming the host: unknown host key, changed host key, unreadable file.
std::string checkHostKey(const std::string& host, HostKeyType type, const std::string& rawKey);

std::string knownHostsPath();

}  // namespace vorla::scm
