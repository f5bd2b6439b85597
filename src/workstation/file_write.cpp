/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target once
 * every step has succeeded, so a failed write leaves the old content in place.
 */
#include "workstation/file_write.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

namespace vorla::workstation {
namespace fs = std::filesystem;
namespace {

// The same folder keeps the rename within one file system. The random number and the counter keep
// names apart between processes and between calls, as in ".a.yml.tmp-123-1".
fs::path temporaryBeside(const fs::path& path) {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  return path.parent_path() /
         ("." + path.filename().string() + ".tmp-" + std::to_string(random()) + "-" + std::to_string(++counter));
}

std::string failure(const char* op, const fs::path& path, const std::error_code& ec) {
  return std::string(op) + " " + path.string() + ": " + ec.message();
}

}  // namespace

std::string writeFileReplacing(const fs::path& path, const std::string& content, fs::perms perms) {
  const fs::path temporary = temporaryBeside(path);
  std::error_code ec;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return failure("open", path, std::error_code(errno, std::generic_category()));
    // Narrow the mode before any byte lands in the file.
    fs::permissions(temporary, perms, fs::perm_options::replace, ec);
    if (!ec) out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!ec) out.close();
    // Buffered data may fail to reach the file only at close, so the stream is tested after it.
    if (!ec && !out) ec = std::error_code(EIO, std::generic_category());
  }
  if (!ec) fs::rename(temporary, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return failure("write", path, ec);
  }
  return "";
}

}  // namespace vorla::workstation
