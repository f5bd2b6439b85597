#include "doctor/known_host_entry.h"

#include <libssh2.h>

#include <filesystem>

namespace vorla::doctor {

KnownHost knownHostEntry(const std::string& knownHostsFile, const std::string& host, int port) {
  std::error_code ec;
  if (!std::filesystem::exists(knownHostsFile, ec)) return KnownHost::NotListed;
  // The knownhost functions need a session object but never connect it.
  LIBSSH2_SESSION* session = libssh2_session_init();
  LIBSSH2_KNOWNHOSTS* hosts = session ? libssh2_knownhost_init(session) : nullptr;
  KnownHost verdict = KnownHost::Unreadable;
  if (hosts && libssh2_knownhost_readfile(hosts, knownHostsFile.c_str(), LIBSSH2_KNOWNHOST_FILE_OPENSSH) >= 0) {
    // No key type in the mask matches an entry of any type; a stand-in key
    // then "mismatches" exactly where the host is listed.
    const char standIn[] = "no key";
    const int mask = LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW;
    switch (libssh2_knownhost_checkp(hosts, host.c_str(), port, standIn, sizeof standIn - 1, mask, nullptr)) {
      case LIBSSH2_KNOWNHOST_CHECK_MATCH:
      case LIBSSH2_KNOWNHOST_CHECK_MISMATCH: verdict = KnownHost::Listed; break;
      case LIBSSH2_KNOWNHOST_CHECK_NOTFOUND: verdict = KnownHost::NotListed; break;
      default: break;
    }
  }
  if (hosts) libssh2_knownhost_free(hosts);
  if (session) libssh2_session_free(session);
  return verdict;
}

}  // namespace vorla::doctor
