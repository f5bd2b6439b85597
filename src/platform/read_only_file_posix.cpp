#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/read_only_file.h"

namespace vorla::platform {
namespace {

std::chrono::system_clock::time_point timeOf(const timespec& t) {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(t.tv_sec) +
                                                                      std::chrono::nanoseconds(t.tv_nsec)));
}

FileStamp stampOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
#ifdef __APPLE__
          timeOf(st.st_mtimespec), timeOf(st.st_ctimespec)};
#else
          timeOf(st.st_mtim), timeOf(st.st_ctim)};
#endif
}

}  // namespace

std::unique_ptr<ReadOnlyFile> ReadOnlyFile::openRegular(const std::string& path) {
  // Non-blocking, so that a pipe put at the path cannot hold the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<ReadOnlyFile>(new ReadOnlyFile(fd, static_cast<uint64_t>(st.st_size), stampOf(st)));
}

std::optional<FileStamp> ReadOnlyFile::stampAt(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return stampOf(st);
}

ReadOnlyFile::~ReadOnlyFile() { ::close(static_cast<int>(fd_)); }

long long ReadOnlyFile::readAt(char* buf, size_t cap, uint64_t offset) {
  for (;;) {
    const ssize_t n = ::pread(static_cast<int>(fd_), buf, cap, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long long>(n);
  }
}

}  // namespace vorla::platform
