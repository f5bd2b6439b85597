#include "httpd/download.h"

#include <array>
#include <memory>

#include "httpd/content_sniff.h"
#include "httpd/reply.h"
#include "httpd/route.h"
#include "platform/tcp.h"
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
constexpr size_t kPiece = 64 * 1024;

// The first 512 bytes, zero-padded: short reads go on until the end of the file.
bool readSniffHeader(platform::ReadOnlyFile& file, std::array<char, kSniffLength>& header) {
  header.fill(0);
  size_t have = 0;
  while (have < header.size()) {
    const long long n = file.readAt(header.data() + have, header.size() - have, have);
    if (n < 0) return false;
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  return true;
}

// Streams exactly size bytes; a file that shrinks or fails mid-way ends the
// connection, so the client sees the reply is short.
bool streamFile(platform::ReadOnlyFile& file, uint64_t size, const SendBytes& send) {
  const auto piece = std::make_unique<char[]>(kPiece);
  for (uint64_t offset = 0; offset < size;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kPiece, size - offset));
    const long long n = file.readAt(piece.get(), want, offset);
    if (n <= 0) return false;
    if (!send(std::string_view(piece.get(), static_cast<size_t>(n)))) return false;
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace

bool download(const DownloadRequest& request, const std::string& downloadDir, const SendBytes& send) {
  const LogContext ctx;
  const bool close = !request.keepAlive;
  const bool body = request.head.method != "HEAD";
  Logga(ctx, "", "download", {"warn"});
  const std::string file = firstQueryValue(request.head.target, "file");
  if (file.empty()) return send(textReply(400, "Get 'file' not specified in url.", close, body)) && !close;
  Logga(ctx, "", "Client requests: " + file, {"info"});

  const Build* build = findBuild(file);
  // The path comes from the table alone; the request only picks a row.
  std::unique_ptr<platform::ReadOnlyFile> opened;
  if (build)
    opened = platform::ReadOnlyFile::openRegular(downloadDir + "/" + std::string(build->folder) + "/" +
                                                 std::string(build->name));
  std::array<char, kSniffLength> header{};
  if (!opened || !readSniffHeader(*opened, header))
    return send(textReply(404, "File not found.", close, body)) && !close;

  const uint64_t size = opened->size();
  const Fields fields = {{"Content-Disposition", "attachment; filename=" + std::string(build->name)},
                         {"Content-Type", sniffContentType(std::string_view(header.data(), header.size()))}};
  if (!send(replyHead(200, fields, size, close))) return false;
  if (body && !streamFile(*opened, size, send)) return false;
  return !close;
}

}  // namespace vorla::httpd
