/*
 * Answers nullopt for every path, without looking at the file.
 */
#include "platform/file_mode.h"

namespace vorla::platform {

std::optional<bool> ownerOnlyAccess(const std::string&) { return std::nullopt; }

}  // namespace vorla::platform
