#pragma once
// Plain TCP for the download server: a listener on every interface (IPv6 and
// IPv4) and connections whose every call returns at once (non-blocking), so
// that one thread can drive thousands of them through a Poller; read-only
// regular files sent from the kernel's cache without passing through ours.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorla::platform {

using Millis = std::chrono::milliseconds;

// A socket as the system names it (a descriptor on POSIX, a SOCKET on Windows).
using SocketHandle = std::intptr_t;

class ReadOnlyFile;

// What a non-blocking call did: moved `bytes` (Ok), could not move anything
// now (WouldBlock), met the peer's end or the end of a file (Closed), or failed.
struct IoResult {
  enum class Status { Ok, WouldBlock, Closed, Failed };
  Status status;
  size_t bytes = 0;
};

class TcpConnection {
 public:
  explicit TcpConnection(SocketHandle socket) : socket_(socket) {}
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // Reads what has arrived, at most cap bytes.
  IoResult receive(char* buf, size_t cap);
  // Sends what the socket takes now of first and then of second, in one
  // call; a peer that is gone never raises a signal.
  IoResult send(std::string_view first, std::string_view second = {});
  // Sends up to count bytes of the file from offset, as the socket takes them;
  // Closed when the file ends before offset (it shrank while served).
  IoResult sendFile(ReadOnlyFile& file, uint64_t offset, uint64_t count);
  // Ends the sending side (the peer reads the end of the stream).
  void shutdownSending();
  // Makes the close a reset that drops whatever the peer has not taken yet.
  void resetOnClose();
  SocketHandle handle() const { return socket_; }

 private:
  SocketHandle socket_;
};

class TcpListener {
 public:
  // Listens on the port of every interface (0: a free port); nullptr and an
  // error text such as "listen tcp :8090: bind: address already in use" when
  // it cannot.
  static std::unique_ptr<TcpListener> open(int port, std::string& error);
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  struct Accepted {
    enum class Status { Connection, NoneWaiting, Exhausted, Failed };
    Status status;
    std::unique_ptr<TcpConnection> connection;  // with Connection
    std::string error;                          // with Failed
  };
  // The next waiting connection without blocking. Exhausted: the process is
  // out of descriptors or memory for now; Failed: accepting failed for good.
  Accepted tryAccept();
  int port() const;
  SocketHandle handle() const { return socket_; }

 private:
  explicit TcpListener(SocketHandle socket) : socket_(socket) {}
  SocketHandle socket_;
};

// Raises the soft limit of open descriptors to the hard one.
void raiseOpenFileLimit();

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
