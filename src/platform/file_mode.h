#pragma once
// Who may use a file that holds secrets.
#include <optional>
#include <string>

namespace vorla::platform {

// Whether only its owner may read or write the file at path (links followed);
// nullopt where the system keeps no such mode per file (Windows: access follows
// the user profile folder) or the file cannot be examined.
std::optional<bool> ownerOnlyAccess(const std::string& path);

}  // namespace vorla::platform
