#pragma once
// How a downloaded tool is checked before it is trusted.
#include <string>

#include "util/result.h"

namespace vorla::workstation {

// The first token of a checksum text when it is 64 hex digits (lower-cased), else "".
std::string checksumFromText(const std::string& text);

// The SHA-256 the download must have: the setting VORLA_TOOL_SHA256, or the
// checksum published at url + ".sha256".
util::Result<std::string> expectedChecksum(const std::string& url);

}  // namespace vorla::workstation
