#pragma once
// Plain TCP for the download server: a listener on every interface (IPv6 and
// IPv4) and connections whose every call returns at once (non-blocking), so
// that one thread can drive thousands of them through a Poller; a read-only
// file is sent from the kernel's cache without passing through ours.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/read_only_file.h"
#include "platform/socket_handle.h"

namespace vorla::platform {

using Millis = std::chrono::milliseconds;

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

  // What follows a send: more bytes or another reply (Open), or the end of
  // the connection at once (Ending), so that the system may keep the last
  // bytes back to go out in one packet with the end.
  enum class AfterSend { Open, Ending };

  // Reads what has arrived, at most cap bytes.
  IoResult receive(char* buf, size_t cap);
  // Sends what the socket takes now of first and then of second, in one
  // call; a peer that is gone never raises a signal.
  IoResult send(std::string_view first, std::string_view second = {}, AfterSend after = AfterSend::Open);
  // Sends up to count bytes of the file from offset, as the socket takes them;
  // Closed when the file ends before offset (it shrank while served).
  IoResult sendFile(ReadOnlyFile& file, uint64_t offset, uint64_t count);
  // While held, only whole segments go out: a head and a file's pieces fill
  // full packets, and what is left goes out once let go (or with the end).
  // Linux only; elsewhere nothing is held.
  void holdPartialSegments(bool hold);
  // Ends the sending side (the peer reads the end of the stream).
  void shutdownSending();
  // Makes the close a reset that drops whatever the peer has not taken yet.
  void resetOnClose();
  // The bytes sent that the system still holds because the peer has not
  // taken them yet; nullopt where the system does not tell (Windows).
  std::optional<size_t> unsentBytes() const;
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

// Raises the soft limit of open descriptors to the hard one and returns it;
// 0 where the process has no such limit.
size_t raiseOpenFileLimit();

}  // namespace vorla::platform
