/*
 * Downloads a file and lets it take its final name only after its SHA-256 matches the expected
 * one. downloadFile streams the body to a partial file and into the digest at once, then asks
 * expectedChecksum for the value to compare. Each step runs only while the error text is still
 * empty, so the first failure is the one returned and the target is left untouched.
 */
#include "workstation/verified_file.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "console/process_exit.h"
#include "net/http_client.h"
#include "net/stream_download.h"
#include "util/strings.h"
#include "workstation/tool_download.h"

namespace vorla::workstation {
namespace fs = std::filesystem;
namespace {

const net::Fields kBrowserAgent{{"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64)"}};

// Two digits per byte, high half first: 0xAB becomes "ab". Lower case matters because the result
// is compared as text with a lower-cased checksum.
std::string hex(const unsigned char* bytes, unsigned size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

}  // namespace

util::Result<std::string> expectedChecksum(const std::string& url) {
  using R = util::Result<std::string>;
  // An empty variable counts as unset. A malformed one is a failure and does not fall back to the
  // published checksum, so a typing error in the setting cannot go unnoticed.
  if (const char* configured = std::getenv("VORLA_TOOL_SHA256"); configured && *configured) {
    const std::string sum = checksumFromText(configured);
    return sum.empty() ? R::failure("the setting VORLA_TOOL_SHA256 is not a SHA-256 checksum") : R::success(sum);
  }
  net::HttpRequest request;
  request.url = url + ".sha256";
  request.headers = kBrowserAgent;
  const auto reply = net::send(request);
  if (!reply.ok()) return R::failure("no checksum published for the download: " + reply.error());
  if (reply.value().status != 200)
    return R::failure("no checksum published for the download: " + reply.value().statusLine);
  const std::string sum = checksumFromText(reply.value().body);
  return sum.empty() ? R::failure("no checksum published for the download") : R::success(sum);
}

std::string downloadFile(const std::string& url, const std::string& dest, long stallSeconds,
                         const net::StreamProgress& progress) {
  const fs::path target(dest);
  // The partial file sits in the target's own directory so that the rename stays within one file
  // system. The random number keeps two simultaneous downloads from sharing a name such as
  // "okteto.download-123".
  const fs::path partial = target.parent_path() / (target.filename().string() + ".download-" +
                                                   std::to_string(std::random_device{}()));
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  if (!out) return "open " + partial.string() + ": cannot create the file";
  // Every way out (Ctrl-C, SIGTERM, a failure) removes the partial file; only
  // the rename below keeps it, under the tool's name.
  const auto removePartial = [partial]() {
    std::error_code ignored;
    fs::remove(partial, ignored);
  };
  const ScopedExitHook removedOnExit(removePartial);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr);
  // Hashes and writes the same bytes in one pass, so the file need not be read back. The return
  // value turns false once a write has failed, for instance on a full disk.
  auto sink = [&](const char* data, size_t size) {
    EVP_DigestUpdate(digest.get(), data, size);
    out.write(data, static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
  };
  const auto reply = net::streamGet(url, kBrowserAgent, sink, stallSeconds, progress);
  // Closing flushes the last buffered bytes, so a late write failure shows in the stream state
  // tested below. It also has to come before the rename, since Windows may refuse to rename an
  // open file.
  out.close();
  std::string error;
  if (!reply.ok()) error = reply.error();
  else if (reply.value().status != 200) error = "failed to download file: " + reply.value().statusLine;
  else if (!out) error = "write " + partial.string() + ": the file could not be written";
  if (error.empty()) {
    unsigned char sum[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EVP_DigestFinal_ex(digest.get(), sum, &size);
    // Asked for only after a complete body with status 200, so a failed download makes no checksum
    // request. The 32 digest bytes become 64 hex digits for the comparison.
    const auto expected = expectedChecksum(url);
    if (!expected.ok()) error = expected.error();
    else if (expected.value() != hex(sum, size)) error = "checksum mismatch: the downloaded file is not the expected one";
  }
  std::error_code ec;
  if (error.empty()) {
    // Permissions are set before the rename, so the tool never appears under its final name
    // without being executable. If this fails, the rename is skipped and ec carries the reason.
    fs::permissions(partial, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace, ec);
    if (!ec) fs::rename(partial, target, ec);
    if (ec) error = "rename " + target.string() + ": " + ec.message();
  }
  if (!error.empty()) removePartial();
  return error;
}

}  // namespace vorla::workstation
