/*
 * Reads a capped file into memory and creates owner-only files, both through raw descriptors. The
 * path is used once, in open; the type, size and mode are then checked on the descriptor, so a
 * file swapped in at the path later changes nothing. Fd closes the descriptor on every return.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/private_file.h"

namespace vorla::platform {
namespace {

std::string systemError() { return std::strerror(errno); }

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

FileContent readRegularFile(const std::string& path, size_t maxBytes, bool ownerOnly) {
  // The status starts as Failed, so the error paths below set only the text.
  FileContent result;
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  Fd file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) {
    if (errno == ENOENT) result.status = FileContent::Status::Missing;
    else if (errno == ELOOP) result.status = FileContent::Status::NotRegular;
    else result.error = systemError();
    return result;
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    result.error = systemError();
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.status = FileContent::Status::NotRegular;
    return result;
  }
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    result.status = FileContent::Status::TooLarge;
    return result;
  }
  // Masking with S_IRWXU keeps just the owner's bits: 0644 becomes 0600. A file without group or
  // other bits is left untouched.
  if (ownerOnly && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0 &&
      ::fchmod(file.fd, info.st_mode & S_IRWXU) != 0) {
    result.error = systemError();
    return result;
  }
  // Read to the end, yet never past the cap (the file may grow meanwhile).
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.error = systemError();
      return result;
    }
    if (n == 0) break;
    // The size checked above may be out of date by now. With a cap of 100 and 90 bytes held, a
    // read of 20 makes 110, so the partial content is dropped; exactly 100 still passes.
    if (result.content.size() + static_cast<size_t>(n) > maxBytes) {
      result.content.clear();
      result.status = FileContent::Status::TooLarge;
      return result;
    }
    result.content.append(buffer, static_cast<size_t>(n));
  }
  result.status = FileContent::Status::Read;
  return result;
}

std::string createOwnerOnlyFile(const std::string& path) {
  // The mode is given at creation, so the file never exists with wider permissions; the umask can
  // only narrow 0600.
  Fd file{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
  return file.fd < 0 ? systemError() : "";
}

}  // namespace vorla::platform
