#pragma once
// The SHA-256 of a file, to compare a downloaded tool with its published checksum.
#include <string>

#include "util/result.h"

namespace vorla::doctor {

// 64 lower-case hex digits, or the reason the file could not be read.
util::Result<std::string> sha256OfFile(const std::string& path);

}  // namespace vorla::doctor
