// Content sniffing of a file's first bytes, zero-padded to 512 as the download
// hands them, and as they stand: always one of the known types.
#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "httpd/content_sniff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::set<std::string> kTypes = {
      "text/html", "text/xml", "application/pdf", "application/postscript", "text/plain", "image/x-icon",
      "image/bmp", "image/gif", "image/webp", "image/png", "image/jpeg", "audio/aiff", "audio/mpeg",
      "application/ogg", "audio/midi", "video/avi", "audio/wave", "video/mp4", "video/webm",
      "application/x-gzip", "application/zip", "application/x-rar-compressed", "application/octet-stream"};
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const std::string bare = vorla::httpd::sniffContentType(raw);
  if (!kTypes.count(bare)) __builtin_trap();
  if (size > 512) return 0;
  std::array<char, 512> header{};
  std::memcpy(header.data(), data, size);
  const std::string padded = vorla::httpd::sniffContentType(std::string_view(header.data(), header.size()));
  if (!kTypes.count(padded)) __builtin_trap();
  return 0;
}
