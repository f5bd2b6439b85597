#include "httpd/download.h"

#include <array>

#include "httpd/content_sniff.h"
#include "httpd/reply.h"
#include "httpd/route.h"
#include "httpd/small_builds.h"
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

// The head of a build's reply.
std::string buildHead(const Build& build, std::string_view contentType, uint64_t size, bool close) {
  std::string head;
  head.reserve(256);
  std::string disposition = "attachment; filename=";
  disposition += build.name;
  appendReplyHead(head, 200, {{"Content-Disposition", disposition}, {"Content-Type", contentType}}, size, close);
  return head;
}

}  // namespace

Reply download(const DownloadRequest& request, const std::string& downloadDir, SmallBuilds* smallBuilds) {
  const LogContext ctx;
  const bool close = !request.keepAlive;
  const bool body = request.head.method != "HEAD";
  Logga(ctx, "", "download", {"warn"});
  const std::string file = firstQueryValue(request.head.target, "file");
  if (file.empty()) return textOnly(400, "Get 'file' not specified in url.", close, body);
  Logga(ctx, "", "Client requests: " + file, {"info"});

  const Build* build = findBuild(file);
  if (!build) return textOnly(404, "File not found.", close, body);
  // The path comes from the table alone; the request only picks a row.
  std::string path = downloadDir;
  path.append("/").append(build->folder).append("/").append(build->name);
  Reply r;
  r.keepOpen = !close;
  if (const SmallBuild* copy = smallBuilds ? smallBuilds->find(path) : nullptr) {
    r.bytes = buildHead(*build, copy->contentType, copy->bytes->size(), close);
    if (body) r.body = copy->bytes;
    return r;
  }

  std::unique_ptr<platform::ReadOnlyFile> opened = platform::ReadOnlyFile::openRegular(path);
  const uint64_t size = opened ? opened->size() : 0;
  const bool inline_ = size <= kInlineLimit;
  std::optional<std::string> start;
  if (opened) start = readStart(*opened, inline_ ? static_cast<size_t>(size) : kSniffLength);
  if (!start) return textOnly(404, "File not found.", close, body);

  // The sniffer sees 512 bytes, zero-padded past the end of a short file.
  std::string header = start->substr(0, kSniffLength);
  header.resize(kSniffLength, '\0');
  std::string contentType = sniffContentType(header);
  r.bytes = buildHead(*build, contentType, size, close);
  if (inline_) {
    const bool whole = start->size() == size;
    auto bytes = std::make_shared<const std::string>(std::move(*start));
    if (smallBuilds && opened->stamp()) smallBuilds->keep(path, {*opened->stamp(), bytes, std::move(contentType)});
    if (!body) return r;
    r.body = std::move(bytes);
    // A file that shrank since it was opened: the reply is short, so it ends the connection.
    if (!whole) r.keepOpen = false;
  } else if (body) {
    r.file = std::move(opened);
    r.fileSize = size;
  }
  return r;
}

}  // namespace vorla::httpd
