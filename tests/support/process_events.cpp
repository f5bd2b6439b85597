/*
 * Turns kernel notifications into bounded waits: a pidfd becomes readable when its process ends,
 * and inotify reports changes in a folder.
 */
#include "support/process_events.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace vorla::test {

bool waitForEnd(pid_t pid, std::chrono::milliseconds limit) {
  // Through syscall(): glibc 2.36's <sys/pidfd.h> lacks C linkage in C++.
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  // ESRCH means that no such process is left, which counts as ended; other errors give false.
  if (fd < 0) return errno == ESRCH;
  pollfd ended{fd, POLLIN, 0};
  const int ready = ::poll(&ended, 1, static_cast<int>(limit.count()));
  ::close(fd);
  return ready == 1;
}

bool waitForChangeIn(const std::filesystem::path& dir, const std::function<bool()>& done,
                     std::chrono::milliseconds limit) {
  const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  // Without inotify the condition gets a single look and no wait.
  if (fd < 0) return done();
  // Watched before the first look, so that no change between the two is missed.
  ::inotify_add_watch(fd, dir.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE);
  const auto until = std::chrono::steady_clock::now() + limit;
  bool result = done();
  while (!result) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd changed{fd, POLLIN, 0};
    // After a timeout or a poll error, one last look decides.
    if (::poll(&changed, 1, static_cast<int>(left.count())) != 1) {
      result = done();
      break;
    }
    char events[4096];
    // Empties the queue, or the next poll would return at once for old events; the non-blocking
    // descriptor ends the loop.
    while (::read(fd, events, sizeof events) > 0) {
    }
    result = done();
  }
  ::close(fd);
  return result;
}

}  // namespace vorla::test
