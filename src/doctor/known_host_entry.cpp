#include "doctor/known_host_entry.h"

#include <libssh2.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/read_only_file.h"

namespace vorla::doctor {
namespace {

// The whole file, or nullopt when it is no regular file, too large or unreadable.
std::optional<std::string> readKnownHosts(const std::string& path) {
  const auto file = platform::ReadOnlyFile::openRegular(path);
  if (!file || file->size() > kMaxKnownHostsBytes) return std::nullopt;
  std::string text(static_cast<size_t>(file->size()), '\0');
  size_t have = 0;
  while (have < text.size()) {
    const long long n = file->readAt(text.data() + have, text.size() - have, have);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  text.resize(have);
  return text;
}

// Each line as the library's own file reader hands it over, line feed included.
bool readLines(LIBSSH2_KNOWNHOSTS* hosts, std::string_view text) {
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
    const std::string line(text.substr(0, end));
    if (libssh2_knownhost_readline(hosts, line.c_str(), line.size(), LIBSSH2_KNOWNHOST_FILE_OPENSSH) != 0)
      return false;
    text.remove_prefix(end);
  }
  return true;
}

}  // namespace

KnownHost knownHostEntry(const std::string& knownHostsFile, const std::string& host, int port) {
  std::error_code ec;
  if (!std::filesystem::exists(knownHostsFile, ec)) return KnownHost::NotListed;
  const auto text = readKnownHosts(knownHostsFile);
  return text ? knownHostListed(*text, host, port) : KnownHost::Unreadable;
}

KnownHost knownHostListed(std::string_view knownHosts, const std::string& host, int port) {
  // The knownhost functions need a session object but never connect it.
  LIBSSH2_SESSION* session = libssh2_session_init();
  LIBSSH2_KNOWNHOSTS* hosts = session ? libssh2_knownhost_init(session) : nullptr;
  KnownHost verdict = KnownHost::Unreadable;
  if (hosts && readLines(hosts, knownHosts)) {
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
