/*
 * Tests the permission bits that stat reports: 0600 gives true, 0640 false because the group may
 * read.
 */
#include <sys/stat.h>

#include "platform/file_mode.h"

namespace vorla::platform {

std::optional<bool> ownerOnlyAccess(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace vorla::platform
