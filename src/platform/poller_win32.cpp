// The poller on WSAPoll, which takes any number of sockets (a few thousand
// cost a pass over the array per wait). wake() sends a byte over a loopback
// socket pair whose reading end every wait watches. A listener shared by
// several pollers wakes all of them; those that find no connection waiting
// go back to waiting. add, modify, remove and wait belong to the poller's own
// thread; wake() may come from any thread.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "platform/poller.h"
#include "platform/wide_text_win32.h"
#include "platform/winsock_win32.h"

namespace vorla::platform {
namespace {

short pollEvents(unsigned interest) {
  short e = 0;
  if (interest & Poller::Read) e |= POLLRDNORM;
  if (interest & Poller::Write) e |= POLLWRNORM;
  return e;
}

void setNonBlocking(SOCKET s) {
  u_long on = 1;
  ::ioctlsocket(s, FIONBIO, &on);
}

// Two connected loopback sockets (reading end, writing end); false and an
// error text when the system refuses them.
bool loopbackPair(SOCKET& reader, SOCKET& writer, std::string& error) {
  const auto failed = [&error](const char* call) {
    error = std::string("wake-up socket: ") + call + ": " + systemErrorText(static_cast<DWORD>(WSAGetLastError()));
    return false;
  };
  const SOCKET listener = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (listener == INVALID_SOCKET) return failed("socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof a;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::listen(listener, 1) != 0) {
    failed("listen");
    closesocket(listener);
    return false;
  }
  writer = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (writer == INVALID_SOCKET || ::connect(writer, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    failed("connect");
    if (writer != INVALID_SOCKET) closesocket(writer);
    closesocket(listener);
    return false;
  }
  // Only the writer's own connection is taken: another local program could
  // connect to the port in the moment it is open.
  sockaddr_in mine{};
  len = sizeof mine;
  ::getsockname(writer, reinterpret_cast<sockaddr*>(&mine), &len);
  for (;;) {
    sockaddr_in peer{};
    len = sizeof peer;
    reader = ::accept(listener, reinterpret_cast<sockaddr*>(&peer), &len);
    if (reader == INVALID_SOCKET) {
      failed("accept");
      closesocket(writer);
      closesocket(listener);
      return false;
    }
    if (peer.sin_port == mine.sin_port && peer.sin_addr.s_addr == mine.sin_addr.s_addr) break;
    closesocket(reader);
  }
  closesocket(listener);
  SetHandleInformation(reinterpret_cast<HANDLE>(reader), HANDLE_FLAG_INHERIT, 0);
  setNonBlocking(reader);
  setNonBlocking(writer);
  const BOOL on = TRUE;
  ::setsockopt(writer, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  return true;
}

class WsaPoller final : public Poller {
 public:
  WsaPoller(SOCKET reader, SOCKET writer) : writer_(writer) {
    watched_.push_back({reader, POLLRDNORM, 0});
    tokens_.push_back(kWakeToken);
  }
  ~WsaPoller() override {
    closesocket(watched_.front().fd);
    closesocket(writer_);
  }

  bool add(SocketHandle socket, uint64_t token, unsigned interest) override {
    const SOCKET s = socketOf(socket);
    if (slots_.count(s)) return false;
    slots_.emplace(s, watched_.size());
    watched_.push_back({s, pollEvents(interest), 0});
    tokens_.push_back(token);
    return true;
  }
  bool addShared(SocketHandle listener, uint64_t token) override { return add(listener, token, Read); }
  bool modify(SocketHandle socket, uint64_t token, unsigned interest) override {
    const auto it = slots_.find(socketOf(socket));
    if (it == slots_.end()) return false;
    watched_[it->second].events = pollEvents(interest);
    tokens_[it->second] = token;
    return true;
  }
  void remove(SocketHandle socket) override {
    const auto it = slots_.find(socketOf(socket));
    if (it == slots_.end()) return;
    const size_t slot = it->second, last = watched_.size() - 1;
    slots_.erase(it);
    if (slot != last) {  // the last socket takes the freed place
      watched_[slot] = watched_[last];
      tokens_[slot] = tokens_[last];
      slots_[watched_[slot].fd] = slot;
    }
    watched_.pop_back();
    tokens_.pop_back();
  }

  void wait(std::vector<Event>& events, std::optional<Millis> timeout) override {
    const int ms = timeout ? static_cast<int>(std::clamp<Millis::rep>(timeout->count(), 0, INT_MAX)) : -1;
    for (WSAPOLLFD& p : watched_) p.revents = 0;
    const int n = WSAPoll(watched_.data(), static_cast<ULONG>(watched_.size()), ms);
    events.clear();
    if (n <= 0) return;
    for (size_t i = 0; i < watched_.size(); ++i) {
      const short e = watched_[i].revents;
      if (e == 0) continue;
      if (i == 0) drainWakeUps();
      const bool trouble = (e & (POLLERR | POLLHUP | POLLNVAL)) != 0;
      events.push_back({tokens_[i], (e & POLLRDNORM) != 0 || trouble, (e & POLLWRNORM) != 0 || trouble});
    }
  }

  void wake() override {
    const char one = 1;
    ::send(writer_, &one, 1, 0);  // a full pipe already holds a wake-up
  }

 private:
  void drainWakeUps() {
    char sink[256];
    while (::recv(watched_.front().fd, sink, sizeof sink, 0) > 0) {
    }
  }

  SOCKET writer_;
  std::vector<WSAPOLLFD> watched_;  // the wake-up socket first
  std::vector<uint64_t> tokens_;    // the token of each watched socket
  std::unordered_map<SOCKET, size_t> slots_;
};

}  // namespace

std::unique_ptr<Poller> Poller::create(std::string& error) {
  startWinsock();
  SOCKET reader = INVALID_SOCKET, writer = INVALID_SOCKET;
  if (!loopbackPair(reader, writer, error)) return nullptr;
  return std::make_unique<WsaPoller>(reader, writer);
}

}  // namespace vorla::platform
