/*
 * Follows the /proc/self/exe link to the running binary and keeps its folder; a failed read gives
 * "".
 */
#include <filesystem>
#include <system_error>

#include "platform/executable_path.h"

namespace vorla::platform {

std::string executableDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? "" : exe.parent_path().string();
}

}  // namespace vorla::platform
