#pragma once
// Plain TCP for the download server: a listener on every interface (IPv6 and
// IPv4), connections with time-outs on every wait, and read-only regular files
// read in pieces at an offset.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vorla::platform {

using Millis = std::chrono::milliseconds;

class TcpConnection {
 public:
  enum class Status { Ok, Closed, TimedOut, Failed };
  explicit TcpConnection(int fd) : fd_(fd) {}
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // Reads what has arrived (at most cap bytes), waiting up to timeout for the first byte.
  Status receive(char* buf, size_t cap, size_t& got, Millis timeout);
  // Sends every byte; fails when the peer takes no byte for `stall` or is gone.
  bool sendAll(std::string_view bytes, Millis stall);
  // Ends the sending side, then reads and drops what the peer still sends for
  // a moment, so that a reply is not lost to a reset when unread input remains.
  void closeGracefully();

 private:
  int fd_;
};

class TcpListener {
 public:
  // Listens on the port of every interface; nullptr and an error text such as
  // "listen tcp :8090: bind: address already in use" when it cannot.
  static std::unique_ptr<TcpListener> open(int port, std::string& error);
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // The next connection; nullptr with an error text when accepting fails for
  // good (a lack of descriptors or memory only delays it).
  std::unique_ptr<TcpConnection> accept(std::string& error);

 private:
  explicit TcpListener(int fd) : fd_(fd) {}
  int fd_;
};

// Raises the soft limit of open descriptors to the hard one.
void raiseOpenFileLimit();

class ReadOnlyFile {
 public:
  // Opens a regular file; nullptr when it cannot be opened or is not one.
  static std::unique_ptr<ReadOnlyFile> openRegular(const std::string& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // The size of the opened file (not of whatever the path names now).
  uint64_t size() const { return size_; }
  // Bytes read at offset: 0 at the end of the file, -1 on an error.
  long long readAt(char* buf, size_t cap, uint64_t offset);

 private:
  ReadOnlyFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  uint64_t size_;
};

}  // namespace vorla::platform
