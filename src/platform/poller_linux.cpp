// The poller on epoll; wake() writes an eventfd that every wait watches.
#include <errno.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>

#include "platform/poller.h"

namespace vorla::platform {
namespace {

// Read also asks for EPOLLRDHUP, so a peer that shuts down only its sending side is noticed.
// EPOLLERR and EPOLLHUP are not requested because epoll reports them regardless, even for an
// interest of 0.
uint32_t epollEvents(unsigned interest) {
  uint32_t e = 0;
  if (interest & Poller::Read) e |= EPOLLIN | EPOLLRDHUP;
  if (interest & Poller::Write) e |= EPOLLOUT;
  return e;
}

class EpollPoller final : public Poller {
 public:
  EpollPoller(int epoll, int wakeFd) : epoll_(epoll), wake_(wakeFd) {}
  ~EpollPoller() override {
    ::close(wake_);
    ::close(epoll_);
  }

  bool add(SocketHandle socket, uint64_t token, unsigned interest) override {
    return control(EPOLL_CTL_ADD, static_cast<int>(socket), token, epollEvents(interest));
  }
  bool addShared(SocketHandle listener, uint64_t token) override {
    // The kernel accepts EPOLLEXCLUSIVE only when adding and refuses a later EPOLL_CTL_MOD on such
    // an entry, so modify() fails for a shared listener.
    return control(EPOLL_CTL_ADD, static_cast<int>(listener), token, EPOLLIN | EPOLLEXCLUSIVE);
  }
  bool modify(SocketHandle socket, uint64_t token, unsigned interest) override {
    return control(EPOLL_CTL_MOD, static_cast<int>(socket), token, epollEvents(interest));
  }
  void remove(SocketHandle socket) override { ::epoll_ctl(epoll_, EPOLL_CTL_DEL, static_cast<int>(socket), nullptr); }
  // The connections' descriptors are never duplicated: their close ends the watch.
  void removeClosing(SocketHandle) override {}

  void wait(std::vector<Event>& events, std::optional<Millis> timeout) override {
    epoll_event ready[256];
    // A negative time-out becomes 0, since epoll_wait would take -1 as no limit: a deadline 5 ms
    // past polls once instead of blocking.
    const int ms = timeout ? static_cast<int>(std::max<Millis::rep>(0, timeout->count())) : -1;
    const int n = ::epoll_wait(epoll_, ready, 256, ms);
    events.clear();
    // On failure, an interrupting signal included, n is -1 and the caller gets an empty list, as
    // after a time-out. Sockets beyond the 256 are not lost: the watches are level-triggered, so a
    // later wait reports them.
    for (int i = 0; i < n; ++i) {
      if (ready[i].data.u64 == kWakeToken) {
        // One read resets the counter to zero, so three wake() calls before a wait give one event.
        // Left unread, the eventfd would stay ready and end every later wait at once.
        uint64_t count;
        [[maybe_unused]] const ssize_t r = ::read(wake_, &count, sizeof count);
      }
      const uint32_t e = ready[i].events;
      const bool trouble = (e & (EPOLLERR | EPOLLHUP | EPOLLRDHUP)) != 0;
      events.push_back({ready[i].data.u64, (e & EPOLLIN) != 0 || trouble, (e & EPOLLOUT) != 0 || trouble});
    }
  }

  void wake() override {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t r = ::write(wake_, &one, sizeof one);
  }

  // Outside the private section because create() registers the eventfd through it. The token
  // travels in the kernel's event data, so wait() needs no table of sockets.
  bool control(int op, int fd, uint64_t token, uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = token;
    return ::epoll_ctl(epoll_, op, fd, &ev) == 0;
  }

 private:
  int epoll_, wake_;
};

}  // namespace

std::unique_ptr<Poller> Poller::create(std::string& error) {
  const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
  if (epoll < 0) {
    error = std::string("epoll: ") + std::strerror(errno);
    return nullptr;
  }
  const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // No EpollPoller owns the epoll descriptor yet, so it is closed by hand here.
  if (wakeFd < 0) {
    error = std::string("eventfd: ") + std::strerror(errno);
    ::close(epoll);
    return nullptr;
  }
  auto poller = std::make_unique<EpollPoller>(epoll, wakeFd);
  poller->control(EPOLL_CTL_ADD, wakeFd, kWakeToken, EPOLLIN);
  return poller;
}

}  // namespace vorla::platform
