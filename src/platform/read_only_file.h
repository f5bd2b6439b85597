#pragma once
// A regular file opened for reading only, as the download server serves it:
// its size and stamp as they were when it was opened, reads at an offset,
// and the handle that a connection sends it from.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vorla::platform {

// What tells one version of a file from another: the file itself (device and
// inode), its size and when its bytes and its metadata last changed.
struct FileStamp {
  uint64_t device = 0, inode = 0, size = 0;
  std::chrono::system_clock::time_point modified, changed;
  bool operator==(const FileStamp&) const = default;
};

class ReadOnlyFile {
 public:
  // Opens a regular file; nullptr when it cannot be opened or is not one.
  static std::unique_ptr<ReadOnlyFile> openRegular(const std::string& path);
  // The stamp of the regular file at the path, without opening it; nullopt
  // when there is none or the system gives no stamp (Windows).
  static std::optional<FileStamp> stampAt(const std::string& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // The size of the opened file (not of whatever the path names now).
  uint64_t size() const { return size_; }
  // The opened file's stamp as it was when opened (nullopt on Windows).
  const std::optional<FileStamp>& stamp() const { return stamp_; }
  // Bytes read at offset: 0 at the end of the file, -1 on an error.
  long long readAt(char* buf, size_t cap, uint64_t offset);
  std::intptr_t handle() const { return fd_; }

 private:
  ReadOnlyFile(std::intptr_t fd, uint64_t size, std::optional<FileStamp> stamp = std::nullopt)
      : fd_(fd), size_(size), stamp_(stamp) {}
  std::intptr_t fd_;
  uint64_t size_;
  std::optional<FileStamp> stamp_;
};

}  // namespace vorla::platform
