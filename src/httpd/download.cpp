#include "httpd/download.h"

#include <array>

#include "httpd/content_sniff.h"
#include "httpd/reply.h"
#include "httpd/route.h"
#include "util/logga.h"

namespace vorla::httpd {
namespace {

struct Build {
  std::string_view file, folder, name;
};

constexpr std::array kBuilds = {
    Build{"lin", "lin", "vorlasdk"},
    Build{"mac", "mac", "vorlasdk"},
    Build{"win", "win", "vorlasdk.zip"},
    Build{"macarm", "macarm", "vorlasdk"},
};

const Build* findBuild(std::string_view file) {
  for (const Build& b : kBuilds)
    if (b.file == file) return &b;
  return nullptr;
}

constexpr size_t kSniffLength = 512;
// Files up to this size go out with their head in one send.
constexpr uint64_t kInlineLimit = 32 * 1024;

// Up to cap bytes from the start of the file (fewer when it ends first);
// nullopt on a read error.
std::optional<std::string> readStart(platform::ReadOnlyFile& file, size_t cap) {
  std::string bytes(cap, '\0');
  size_t have = 0;
  while (have < cap) {
    const long long n = file.readAt(bytes.data() + have, cap - have, have);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  bytes.resize(have);
  return bytes;
}

Reply textOnly(int status, std::string_view message, bool close, bool body) {
  Reply r;
  r.bytes = textReply(status, message, close, body);
  r.keepOpen = !close;
  return r;
}

}  // namespace

Reply download(const DownloadRequest& request, const std::string& downloadDir) {
  const LogContext ctx;
  const bool close = !request.keepAlive;
  const bool body = request.head.method != "HEAD";
  Logga(ctx, "", "download", {"warn"});
  const std::string file = firstQueryValue(request.head.target, "file");
  if (file.empty()) return textOnly(400, "Get 'file' not specified in url.", close, body);
  Logga(ctx, "", "Client requests: " + file, {"info"});

  const Build* build = findBuild(file);
  // The path comes from the table alone; the request only picks a row.
  std::unique_ptr<platform::ReadOnlyFile> opened;
  if (build)
    opened = platform::ReadOnlyFile::openRegular(downloadDir + "/" + std::string(build->folder) + "/" +
                                                 std::string(build->name));
  const uint64_t size = opened ? opened->size() : 0;
  const bool inline_ = size <= kInlineLimit;
  std::optional<std::string> start;
  if (opened) start = readStart(*opened, inline_ ? static_cast<size_t>(size) : kSniffLength);
  if (!start) return textOnly(404, "File not found.", close, body);

  // The sniffer sees 512 bytes, zero-padded past the end of a short file.
  std::string header = start->substr(0, kSniffLength);
  header.resize(kSniffLength, '\0');
  const Fields fields = {{"Content-Disposition", "attachment; filename=" + std::string(build->name)},
                         {"Content-Type", sniffContentType(header)}};
  Reply r;
  r.bytes = replyHead(200, fields, size, close);
  r.keepOpen = !close;
  if (!body) return r;
  if (inline_) {
    r.bytes += *start;
    // A file that shrank since it was opened: the reply is short, so it ends the connection.
    if (start->size() < size) r.keepOpen = false;
  } else {
    r.file = std::move(opened);
    r.fileSize = size;
  }
  return r;
}

}  // namespace vorla::httpd
