#pragma once
// Readiness of many sockets at once, for one thread that drives them all: the
// sockets of interest with a token each, and a wait that returns those ready.
// Several pollers may share one listening socket; a new connection then wakes
// only one of them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/tcp.h"

namespace vorla::platform {

class Poller {
 public:
  enum Interest : unsigned { Read = 1, Write = 2 };
  struct Event {
    uint64_t token;
    bool readable, writable;  // a peer's end or an error counts as both
  };
  // The token of the event that wake() causes.
  static constexpr uint64_t kWakeToken = ~uint64_t{0};

  // nullptr and an error text when the system has no poller to give.
  static std::unique_ptr<Poller> create(std::string& error);
  virtual ~Poller() = default;

  virtual bool add(SocketHandle socket, uint64_t token, unsigned interest) = 0;
  // A listening socket that other pollers watch too.
  virtual bool addShared(SocketHandle listener, uint64_t token) = 0;
  virtual bool modify(SocketHandle socket, uint64_t token, unsigned interest) = 0;
  virtual void remove(SocketHandle socket) = 0;
  // The socket is closed right after: epoll drops a closed descriptor by
  // itself, so on Linux this costs no system call.
  virtual void removeClosing(SocketHandle socket) { remove(socket); }
  // Waits until a socket is ready, wake() is called or the time-out passes
  // (nullopt: no time-out); replaces events with what is ready.
  virtual void wait(std::vector<Event>& events, std::optional<Millis> timeout) = 0;
  // Makes the current or next wait return with kWakeToken; any thread may call it.
  virtual void wake() = 0;
};

}  // namespace vorla::platform
