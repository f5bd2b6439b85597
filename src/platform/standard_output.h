#pragma once
// Standard output as a stream that may end: a write reports whether the
// bytes went out, and a reader that has gone never ends the process.
#include <string_view>

namespace vorla::platform {

// Writes every byte, blocking while the output is full; false when it failed
// for good (its reader has gone, or any other error).
bool writeStandardOutput(std::string_view bytes);

// A write to a pipe or socket whose reader has gone fails instead of ending
// the process (POSIX: SIGPIPE is ignored; nothing to do on Windows).
void ignoreBrokenPipe();

}  // namespace vorla::platform
