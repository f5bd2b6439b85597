#pragma once
// Files of the workstation written whole or not at all.
#include <filesystem>
#include <string>

namespace vorla::workstation {

// Writes `content` to a temporary file in the same folder with `perms`, then
// renames it over `path`, so a reader never sees a half-written file. Returns
// the error text, empty when it worked.
std::string writeFileReplacing(const std::filesystem::path& path, const std::string& content,
                               std::filesystem::perms perms);

}  // namespace vorla::workstation
