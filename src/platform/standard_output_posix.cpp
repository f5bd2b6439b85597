/*
 * Writes to standard output until every byte is out, retrying interrupted calls and waiting in
 * poll when a non-blocking output is full.
 */
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "platform/standard_output.h"

namespace vorla::platform {

bool writeStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {  // an output left non-blocking by another
      pollfd p{STDOUT_FILENO, POLLOUT, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    if (n <= 0) return false;
    // A write may take only part: after 4 of 10 bytes the loop goes on with the last 6.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// With the signal ignored, write returns -1 with EPIPE, which writeStandardOutput reports as
// false.
void ignoreBrokenPipe() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace vorla::platform
