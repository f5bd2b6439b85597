/*
 * Runs create, write, sync, close and rename in that order, each only if the one before succeeded.
 * A failing step leaves its reason in errno, which becomes the returned text before any cleanup.
 */
#include "platform/atomic_file.h"
#include "platform/atomic_file_fault.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vorla::platform {
namespace {

// A step that the test seam makes fail, with the error the system would give.
bool injected(const char* step) {
  if (atomicWriteFaultAt(step)) {
    errno = EIO;
    return true;
  }
  return false;
}

std::string failure(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + strerror(errno);
}

bool writeAll(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    // Interrupted before a byte was taken: the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may be short: if 4 of 10 bytes were taken, the next call starts at offset 4 with 6
    // left.
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string writeFileAtomically(const std::string& path, const std::string& content) {
  // mkstemp fills in the X's in place, so it needs a writable, null-terminated buffer.
  std::vector<char> temp(path.begin(), path.end());
  const std::string suffix = ".tmp-XXXXXX";
  temp.insert(temp.end(), suffix.begin(), suffix.end());
  temp.push_back('\0');
  int fd = injected("create") ? -1 : mkstemp(temp.data());  // mode 0600
  if (fd < 0) return failure("cannot create a file beside", path);
  const std::string tempPath = temp.data();
  auto abandon = [&](const char* what) {
    // Built first, since close and unlink may change errno.
    std::string error = failure(what, path);
    close(fd);
    unlink(tempPath.c_str());
    return error;
  };
  // Synced before the rename, so the target's name is not given to content still unwritten.
  if (injected("write") || !writeAll(fd, content) || fsync(fd) != 0) return abandon("cannot write");
  if (close(fd) != 0) {
    std::string error = failure("cannot write", path);
    unlink(tempPath.c_str());
    return error;
  }
  if (injected("rename") || rename(tempPath.c_str(), path.c_str()) != 0) {
    std::string error = failure("cannot replace", path);
    unlink(tempPath.c_str());
    return error;
  }
  return {};
}

}  // namespace vorla::platform
