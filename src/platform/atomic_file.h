#pragma once
// Whole-file replacement: the content goes to a fresh owner-only temporary
// file in the same folder, is flushed to disk and renamed over the target, so
// a crash or a failed write never leaves half a file, and an older file's
// wider mode never carries over.
#include <functional>
#include <string>

namespace vorla::platform {

// The error text, empty on success. The temporary file is gone either way.
std::string writeFileAtomically(const std::string& path, const std::string& content);

// Test seam: a hook that makes a step fail as the system would ("create",
// "write", "rename"); nullptr removes it.
using AtomicWriteFault = std::function<bool(const std::string& step)>;
void setAtomicWriteFault(AtomicWriteFault fault);

}  // namespace vorla::platform
