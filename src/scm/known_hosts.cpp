/*
 * Looks up a server's host key in the user's known_hosts file with libssh2 and words the outcome.
 * Only a match leaves the verdict empty; a failed setup or an unreadable file also yields text, so
 * a caller has to treat any text as a refusal.
 */
#include "scm/known_hosts.h"

#include <libssh2.h>

#include <filesystem>

#include "platform/home_dir.h"

namespace vorla::scm {
namespace {

// checkHostKey turns Unknown away beforehand, so its lookup gets a concrete key type.
int knownHostKeyBits(HostKeyType type) {
  switch (type) {
    case HostKeyType::Rsa: return LIBSSH2_KNOWNHOST_KEY_SSHRSA;
    case HostKeyType::Ecdsa256: return LIBSSH2_KNOWNHOST_KEY_ECDSA_256;
    case HostKeyType::Ecdsa384: return LIBSSH2_KNOWNHOST_KEY_ECDSA_384;
    case HostKeyType::Ecdsa521: return LIBSSH2_KNOWNHOST_KEY_ECDSA_521;
    case HostKeyType::Ed25519: return LIBSSH2_KNOWNHOST_KEY_ED25519;
    case HostKeyType::Unknown: break;
  }
  return LIBSSH2_KNOWNHOST_KEY_UNKNOWN;
}

}  // namespace

std::string knownHostsPath() {
  return (std::filesystem::path(platform::UserHomeDir()) / ".ssh" / "known_hosts").string();
}

std::string checkHostKey(const std::string& host, HostKeyType type, const std::string& rawKey) {
  const std::string unknown = "the host key of " + host + " is not in " + knownHostsPath();
  if (type == HostKeyType::Unknown || rawKey.empty()) return "the host key of " + host + " is of an unknown type";
  std::error_code ec;
  // A file whose presence cannot be determined also reads as an unlisted key.
  if (!std::filesystem::exists(knownHostsPath(), ec)) return unknown;
  // The knownhost functions need a session object but never connect it.
  LIBSSH2_SESSION* session = libssh2_session_init();
  // A null session leaves hosts null too, so both setup failures end in the same message.
  LIBSSH2_KNOWNHOSTS* hosts = session ? libssh2_knownhost_init(session) : nullptr;
  std::string verdict;
  if (!hosts) {
    verdict = "cannot check the host key of " + host;
  } else if (libssh2_knownhost_readfile(hosts, knownHostsPath().c_str(), LIBSSH2_KNOWNHOST_FILE_OPENSSH) < 0) {
    verdict = "cannot read " + knownHostsPath() + " to check the host key of " + host;
  } else {
    // The key type takes part in the match: a host listed only with another type of key comes out
    // as not found, not as changed.
    int mask = LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | knownHostKeyBits(type);
    switch (libssh2_knownhost_checkp(hosts, host.c_str(), 22, rawKey.data(), rawKey.size(), mask, nullptr)) {
      case LIBSSH2_KNOWNHOST_CHECK_MATCH: break;
      case LIBSSH2_KNOWNHOST_CHECK_MISMATCH:
        verdict = "the host key of " + host + " has changed: it differs from the one in " + knownHostsPath();
        break;
      case LIBSSH2_KNOWNHOST_CHECK_NOTFOUND: verdict = unknown; break;
      default: verdict = "cannot check the host key of " + host;
    }
  }
  // The collection was made from the session, so it is freed first.
  if (hosts) libssh2_knownhost_free(hosts);
  if (session) libssh2_session_free(session);
  return verdict;
}

}  // namespace vorla::scm
