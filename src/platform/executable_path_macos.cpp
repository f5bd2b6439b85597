/*
 * Gets the executable's path from the dynamic loader, resolves it and returns the parent folder.
 */
#include <mach-o/dyld.h>

#include <filesystem>
#include <vector>

#include "platform/executable_path.h"

namespace vorla::platform {

std::string executableDir() {
  uint32_t size = 0;
  // Without room the call only writes the needed size.
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> buffer(size);
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) return "";
  return std::filesystem::weakly_canonical(buffer.data()).parent_path().string();
}

}  // namespace vorla::platform
