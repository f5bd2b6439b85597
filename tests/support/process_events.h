#pragma once
// Waits on what a process does, never on the clock: its end, or a change in
// a folder (a file written, created or removed). Each wait has a generous
// limit so that a broken run fails instead of hanging.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace vorla::test {

// Waits until the process ends (it need not be a child; a zombie counts as
// ended), at most `limit`; false when it still runs.
bool waitForEnd(pid_t pid, std::chrono::milliseconds limit);

// Waits until `done` holds, checking it at once and again after every change
// of an entry of `dir` (which must exist), at most `limit`; done()'s last answer.
bool waitForChangeIn(const std::filesystem::path& dir, const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace vorla::test
