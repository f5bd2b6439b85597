/*
 * Reads a file through std::filesystem and a stream: the path's kind and size are settled first,
 * each with its own status, and only then is the file opened.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/private_file.h"

namespace vorla::platform {

FileContent readRegularFile(const std::string& path, size_t maxBytes, bool) {
  namespace fs = std::filesystem;
  FileContent result;
  std::error_code ec;
  // symlink_status judges a link itself, not its target, so a link ends as NotRegular. A status
  // that cannot be determined counts as not existing and ends as Missing.
  fs::file_status status = fs::symlink_status(path, ec);
  if (!fs::exists(status)) {
    result.status = FileContent::Status::Missing;
    return result;
  }
  if (!fs::is_regular_file(status)) {
    result.status = FileContent::Status::NotRegular;
    return result;
  }
  if (fs::file_size(path, ec) > maxBytes) {
    result.status = FileContent::Status::TooLarge;
    return result;
  }
  // Binary mode keeps line endings and Ctrl-Z bytes as they are in the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.error = "cannot open the file";
    return result;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  result.content = buffer.str();
  result.status = FileContent::Status::Read;
  return result;
}

std::string createOwnerOnlyFile(const std::string& path) {
  std::ofstream create(path, std::ios::binary | std::ios::app);
  return create ? "" : "cannot create the file";
}

}  // namespace vorla::platform
