/*
 * Runs one or more event loops over one listening socket. Each loop waits on its poller for a new
 * connection, a ready socket, a wake or the nearest deadline, then advances the connection
 * concerned and records what it waits for next. A connection stays with the loop that accepted it;
 * the loops share the listener, the open count, the stop flag and the first error. The first loop
 * runs on the thread that calls run(), which joins the others before it returns.
 */
#include "httpd/server.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <thread>
#include <unordered_map>

#include "httpd/small_builds.h"
#include "platform/poller.h"

namespace vorla::httpd {
namespace {

using platform::Millis;
using platform::Poller;

// Connection tokens start at 1, so this one cannot be a connection's.
constexpr uint64_t kListenerToken = 0;
constexpr size_t kScratch = 16 * 1024;
// Bounds the accepts of one wake, so a rush of arrivals cannot keep the loop from its other
// connections and deadlines.
constexpr int kAcceptsPerWake = 64;
constexpr Millis kAcceptPause{50};  // out of descriptors: until some connection ends

}  // namespace

// One thread's share of the server: its poller, its connections and their deadlines.
class Server::Loop {
 public:
  Loop(Server& server, std::unique_ptr<Poller> poller) : server_(server), poller_(std::move(poller)) {
    scratch_.resize(kScratch);
  }
  ~Loop() {
    for (auto& [token, entry] : connections_) poller_->remove(entry.connection->socket().handle());
  }

  void wake() { poller_->wake(); }

  void run() {
    if (!poller_->addShared(server_.listener_.handle(), kListenerToken))
      return server_.fail("listen tcp: cannot watch the listening socket");
    std::vector<Poller::Event> events;
    while (!server_.stopping_.load()) {
      poller_->wait(events, timeout(Clock::now()));
      Clock::time_point now = Clock::now();
      for (const Poller::Event& e : events) {
        // A wake carries no work; it only brings the loop back to the stopping_ check.
        if (e.token == Poller::kWakeToken) continue;
        if (e.token == kListenerToken) {
          acceptWaiting(now);
        } else {
          drive(e.token, now, e.readable);
        }
      }
      // Read again because the events took time. Each drive must close the connection or move its
      // deadline past now, or this loop would keep driving it.
      now = Clock::now();
      while (!deadlines_.empty() && deadlines_.begin()->first <= now) drive(deadlines_.begin()->second, now, false);
      if (acceptPaused_ && now >= acceptResume_) {
        acceptPaused_ = false;
        poller_->addShared(server_.listener_.handle(), kListenerToken);
      }
    }
  }

 private:
  struct Entry {
    std::unique_ptr<Connection> connection;
    Clock::time_point deadline;
    // Whether the poller watches for writing instead of reading; false matches the Read that adopt
    // registers.
    bool write = false;
  };

  // The wait until the nearest deadline or the end of an accept pause; nullopt when neither is
  // set. Rounding up matters: 0.4 ms left gives 1 ms, while truncation would give 0 and make the
  // loop spin until the deadline.
  std::optional<Millis> timeout(Clock::time_point now) const {
    std::optional<Clock::time_point> next;
    if (!deadlines_.empty()) next = deadlines_.begin()->first;
    if (acceptPaused_) next = next ? std::min(*next, acceptResume_) : acceptResume_;
    if (!next) return std::nullopt;
    if (*next <= now) return Millis(0);
    return std::chrono::ceil<Millis>(*next - now);
  }

  void acceptWaiting(Clock::time_point now) {
    for (int i = 0; i < kAcceptsPerWake; ++i) {
      platform::TcpListener::Accepted a = server_.listener_.tryAccept();
      switch (a.status) {
        case platform::TcpListener::Accepted::Status::Connection:
          adopt(std::move(a.connection), now);
          break;
        case platform::TcpListener::Accepted::Status::NoneWaiting:
          return;
        case platform::TcpListener::Accepted::Status::Exhausted:
          // Out of descriptors: an idle connection makes room for the new one.
          if (closeIdlestAwaitingHead()) continue;
          // The listener leaves the poller for the pause, so connections still waiting there do
          // not wake this loop over and over. run() adds it back.
          poller_->remove(server_.listener_.handle());
          acceptPaused_ = true;
          acceptResume_ = now + kAcceptPause;
          return;
        case platform::TcpListener::Accepted::Status::Failed:
          return server_.fail(a.error);
      }
    }
  }

  void adopt(std::unique_ptr<platform::TcpConnection> socket, Clock::time_point now) {
    if (server_.open_.load() >= server_.options_.maxConnections) return;  // closed as it goes
    // Each thread keeps to its share of the room the descriptors leave.
    if (connections_.size() >= server_.loopShare_ && !closeIdlestAwaitingHead()) return;
    const uint64_t token = nextToken_++;
    const platform::SocketHandle handle = socket->handle();
    Entry entry;
    entry.connection = std::make_unique<Connection>(std::move(socket), server_.downloadDir_, &smallBuilds_,
                                                    server_.options_.limits, now);
    // On failure the entry takes the connection with it, before it has been counted or stored.
    if (!poller_->add(handle, token, Poller::Read)) return;
    ++server_.open_;
    connections_.emplace(token, std::move(entry));
    // The first drive gives the connection its deadline, and handles bytes that may already have
    // arrived.
    drive(token, now, true);
  }

  // Closes, of this thread's connections that wait for a request head, the
  // one nearest its deadline (the one idle longest); false when there is none.
  bool closeIdlestAwaitingHead() {
    for (auto due = deadlines_.begin(); due != deadlines_.end(); ++due) {
      const auto it = connections_.find(due->second);
      if (it == connections_.end() || !it->second.connection->awaitingHead()) continue;
      // close() leaves deadlines_ alone, so the deadline must go here first.
      deadlines_.erase(due);
      close(it);
      return true;
    }
    return false;
  }

  // The caller must already have removed the deadline. The handle leaves the poller while the
  // connection that owns the socket still exists.
  void close(std::unordered_map<uint64_t, Entry>::iterator it) {
    poller_->removeClosing(it->second.connection->socket().handle());
    connections_.erase(it);
    --server_.open_;
  }

  void drive(uint64_t token, Clock::time_point now, bool readable) {
    const auto it = connections_.find(token);
    // An earlier event of the same batch may have closed this connection. Tokens are not reused,
    // so a late event cannot reach a newer one.
    if (it == connections_.end()) return;
    Entry& entry = it->second;
    const Connection::Wait wait = entry.connection->advance(now, readable, scratch_);
    // The deadline's node is reused for the next one: no allocation per request.
    auto node = deadlines_.extract({entry.deadline, token});
    if (wait.done) return close(it);
    if (wait.write != entry.write) {
      poller_->modify(entry.connection->socket().handle(), token, wait.write ? Poller::Write : Poller::Read);
      entry.write = wait.write;
    }
    // Must come after the extract above, which finds the old node by the old deadline.
    entry.deadline = wait.deadline;
    if (node) {
      node.value() = {wait.deadline, token};
      deadlines_.insert(std::move(node));
    } else {
      deadlines_.insert({wait.deadline, token});
    }
  }

  Server& server_;
  std::unique_ptr<Poller> poller_;
  std::unordered_map<uint64_t, Entry> connections_;
  // Ordered by time, with one item per stored connection once its first drive is done. The token
  // tells equal deadlines apart.
  std::set<std::pair<Clock::time_point, uint64_t>> deadlines_;
  uint64_t nextToken_ = 1;
  std::string scratch_;
  SmallBuilds smallBuilds_;
  bool acceptPaused_ = false;
  Clock::time_point acceptResume_;
};

// A limit of 1024 keeps back min(512, 272) = 272 and leaves 752; a limit of 40 keeps back min(20,
// 26) = 20 and leaves 20.
size_t descriptorCap(size_t descriptorLimit) {
  if (descriptorLimit == 0) return SIZE_MAX;
  return descriptorLimit - std::min(descriptorLimit / 2, descriptorLimit / 4 + 16);
}

Server::Server(platform::TcpListener& listener, std::string downloadDir, ServerOptions options)
    : listener_(listener), downloadDir_(std::move(downloadDir)), options_(options) {
  unsigned threads = options_.threads;
  // hardware_concurrency() may return 0 when the count is unknown; the clamp makes that one
  // thread.
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  for (unsigned i = 0; i < threads; ++i) {
    std::string error;
    std::unique_ptr<Poller> poller = Poller::create(error);
    if (!poller) {
      fail(error);
      break;
    }
    loops_.push_back(std::make_unique<Loop>(*this, std::move(poller)));
  }
  const size_t cap = descriptorCap(options_.descriptorLimit);
  // A cap of 752 over four loops gives 188 each. The minimum of 1 keeps a tiny limit from giving a
  // share of zero.
  loopShare_ = loops_.empty() || cap == SIZE_MAX ? SIZE_MAX : std::max<size_t>(1, cap / loops_.size());
}

// Defined here, where Loop is complete, as destroying the loops requires.
Server::~Server() = default;

// Meant for one run per Server: stopping_ is never cleared. If the constructor failed to create a
// poller, the flag is already set and the stored error comes back without serving.
std::string Server::run() {
  std::vector<std::thread> others;
  for (size_t i = 1; i < loops_.size() && !stopping_.load(); ++i) {
    try {
      others.emplace_back([this, i] { loops_[i]->run(); });
    } catch (const std::system_error&) {
      break;  // fewer threads serve all the same
    }
  }
  if (!loops_.empty()) loops_[0]->run();
  stop();
  for (std::thread& t : others) t.join();
  std::lock_guard lock(errorMutex_);
  return error_;
}

void Server::stop() {
  // The flag is set before the wakes, so a woken loop sees it and ends.
  stopping_ = true;
  for (const auto& loop : loops_) loop->wake();
}

// Keeps the first error, since later ones may only follow from it, and releases the lock before
// waking the loops.
void Server::fail(const std::string& error) {
  {
    std::lock_guard lock(errorMutex_);
    if (error_.empty()) error_ = error;
  }
  stop();
}

}  // namespace vorla::httpd
