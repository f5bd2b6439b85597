// The download server's engine in-process, with its connection limits set in
// milliseconds: every phase of a connection ends at its deadline, and slow or
// stalled clients never hold up a good one.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "httpd/server.h"
#include "support/httpd_process.h"
#include "util/logga.h"

namespace vorla::httpd {
namespace {

namespace fs = std::filesystem;
using test::randomBytes;
using test::RawClient;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kRoute = "/api/v4/vorlasdk/download/";

// Waits until the condition holds; false when it still does not after the time-out.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = 5000ms) {
  const auto until = SteadyClock::now() + timeout;
  while (!condition()) {
    if (SteadyClock::now() >= until) return false;
    std::this_thread::yield();
  }
  return true;
}

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogSink([](std::string_view) {});
    std::string pattern = (fs::temp_directory_path() / "vorla-server-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "lin");
    fs::create_directories(dir_ / "win");
    std::ofstream(dir_ / "lin" / "vorlasdk", std::ios::binary) << "linux build\n";
    big_ = "PK\x03\x04" + randomBytes(8 << 20, 1);
    std::ofstream(dir_ / "win" / "vorlasdk.zip", std::ios::binary) << big_;
  }
  void TearDown() override {
    if (server_) {
      server_->stop();
      thread_.join();
      EXPECT_EQ(result_, "");
    }
    fs::remove_all(dir_);
    setLogSink(nullptr);
  }

  void start(ServerOptions options) {
    std::string error;
    listener_ = platform::TcpListener::open(0, error);
    ASSERT_TRUE(listener_) << error;
    port_ = listener_->port();
    server_ = std::make_unique<Server>(*listener_, dir_.string(), options);
    thread_ = std::thread([this] { result_ = server_->run(); });
  }
  static ServerOptions limits(std::chrono::milliseconds headIdle, std::chrono::milliseconds headTotal) {
    ServerOptions o;
    o.limits.headIdle = headIdle;
    o.limits.headTotal = headTotal;
    return o;
  }
  std::unique_ptr<RawClient> client() { return std::make_unique<RawClient>(false, port_); }
  // A client whose receive buffer is fixed at `window` bytes, far smaller than the build.
  std::unique_ptr<RawClient> clientWithWindow(int window) {
    std::unique_ptr<RawClient> c = client();
    ::setsockopt(c->fd(), SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    return c;
  }
  test::Reply get(const std::string& file) { return test::request("GET", std::string(kRoute) + "?file=" + file, false, port_); }

  fs::path dir_;
  std::string big_;
  int port_ = 0;
  std::unique_ptr<platform::TcpListener> listener_;
  std::unique_ptr<Server> server_;
  std::thread thread_;
  std::string result_;
};

TEST_F(ServerTest, StalledHeadsAreClosedAtTheIdleLimitWhileOthersAreServed) {
  start(limits(300ms, 5s));
  const auto opened = SteadyClock::now();
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 200; ++i) {
    idle.push_back(client());
    idle.back()->send("GET / HTT");
  }
  const auto before = SteadyClock::now();
  EXPECT_EQ(get("lin").status, 200);
  EXPECT_LT(SteadyClock::now() - before, 1s);
  const std::string got = idle.front()->receiveAll(5s);
  EXPECT_FALSE(idle.front()->timedOut());
  EXPECT_EQ(got, "");
  const auto lived = SteadyClock::now() - opened;
  EXPECT_GE(lived, 300ms);
  EXPECT_LT(lived, 4s);
  EXPECT_TRUE(eventually([&] { return server_->openConnections() == 0; }));
}

// A client that keeps each phase alive with a byte now and then is cut at
// the phase's overall deadline.
TEST_F(ServerTest, TrickledHeadsAndBodiesAreCutAtTheirOverallDeadline) {
  ServerOptions o = limits(400ms, 600ms);
  o.limits.bodyTotal = 600ms;
  start(o);
  struct Case {
    std::string name, opening, trickle;
  };
  const std::vector<Case> cases = {
      {"head", "", "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      {"body", "POST / HTTP/1.1\r\nContent-Length: 1000\r\n\r\n", std::string(1000, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<RawClient> slow = client();
    const auto opened = SteadyClock::now();
    slow->send(c.opening);
    size_t sent = 0;
    // A byte every 50 ms never lets the phase go idle; 60 of them would outlast its deadline.
    for (; sent < 60; ++sent) {
      slow->send(c.trickle.substr(sent, 1));
      if (!slow->receiveSome(1, 50ms).empty() || !slow->timedOut()) break;  // closed
    }
    EXPECT_LT(sent, 60u);
    const auto lived = SteadyClock::now() - opened;
    EXPECT_GE(lived, 550ms);
    EXPECT_LT(lived, 2500ms);
  }
}

// Reads the head and the first bytes of a download, leaving the rest unread.
std::string startDownload(RawClient& c, const std::string& file) {
  c.send("GET " + std::string(kRoute) + "?file=" + file + " HTTP/1.1\r\nConnection: close\r\n\r\n");
  return c.receiveSome(4096);
}

TEST_F(ServerTest, AReplyTheClientStopsTakingIsClosedAtTheStallLimit) {
  ServerOptions o;
  o.limits.sendStall = 300ms;
  start(o);
  std::unique_ptr<RawClient> stalled = client();
  const int small = 4096;
  ::setsockopt(stalled->fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  std::string raw = startDownload(*stalled, "win");
  ASSERT_FALSE(raw.empty());
  EXPECT_EQ(get("lin").body, "linux build\n");  // served meanwhile
  ASSERT_TRUE(eventually([&] { return server_->openConnections() == 0; }));
  raw += stalled->receiveAll(10s);
  EXPECT_FALSE(stalled->timedOut());
  EXPECT_LT(test::parseReply(raw).body.size(), big_.size());
}

// Each pause is shorter than the stall limit, all of them together far
// longer: the limit counts from the last bytes the client took, not from the
// start of the reply. A fixed receive buffer far smaller than the build
// keeps the server waiting on the client through every pause; what the
// client reads between two pauses frees enough of the server's send buffer
// for it to go on.
TEST_F(ServerTest, AReaderPausingBelowTheStallLimitGetsEveryByte) {
  ServerOptions o;
  o.limits.sendStall = 600ms;
  start(o);
  std::unique_ptr<RawClient> c = clientWithWindow(256 << 10);
  std::string raw = startDownload(*c, "win");
  ASSERT_FALSE(raw.empty());
  for (int pause = 0; pause < 5; ++pause) {
    std::this_thread::sleep_for(200ms);  // the pauses under test, not a synchronisation
    for (const size_t until = raw.size() + (3 << 19); raw.size() < until;) {
      const std::string piece = c->receiveSome(64 << 10, 5s);
      ASSERT_FALSE(piece.empty()) << "closed after " << raw.size() << " bytes";
      raw += piece;
    }
  }
  raw += c->receiveAll(20s);
  EXPECT_FALSE(c->timedOut());
  EXPECT_TRUE(test::parseReply(raw).body == big_);
}

struct SlowReader {
  const char* name;
  size_t piece;                   // taken at each step
  std::chrono::milliseconds step;
  bool keepsTheDownload;
};

void PrintTo(const SlowReader& r, std::ostream* os) { *os << r.name; }

class ServerSlowReader : public ServerTest, public ::testing::WithParamInterface<SlowReader> {};

// The system holds megabytes for a client and wakes the server only once a
// good part of them is taken, long after the stall limit for a slow reader:
// what the client took of them counts as progress when it is at least
// minDrain per stall period, and a reader that takes less is cut.
TEST_P(ServerSlowReader, KeepsItsDownloadOnlyWhenItTakesEnoughPerStallPeriod) {
  const SlowReader& r = GetParam();
  ServerOptions o;
  o.limits.sendStall = 200ms;
  o.limits.minDrain = 16 << 10;
  start(o);
  std::unique_ptr<RawClient> c = clientWithWindow(64 << 10);
  std::string raw = startDownload(*c, "win");
  ASSERT_FALSE(raw.empty());
  // Seven stall periods of slow reading: the reading under test, not a synchronisation.
  for (const auto until = SteadyClock::now() + 1400ms; SteadyClock::now() < until;) {
    std::this_thread::sleep_for(r.step);
    const std::string piece = c->receiveSome(r.piece, 5s);
    if (piece.empty()) break;
    raw += piece;
  }
  raw += c->receiveAll(20s);
  EXPECT_FALSE(c->timedOut());
  EXPECT_EQ(test::parseReply(raw).body == big_, r.keepsTheDownload) << raw.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Rates, ServerSlowReader,
                         ::testing::Values(SlowReader{"SteadyAt640KBps", 32 << 10, 50ms, true},
                                           SlowReader{"TrickleAt10KBps", 1 << 10, 100ms, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ServerTest, HundredsOfSlowConnectionsLeaveAGoodClientServedAtOnce) {
  start(ServerOptions{});  // the real limits: the slow ones stay for their seconds
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 600; ++i) {
    slow.push_back(client());
    slow.back()->send(i % 2 ? "GET / HTTP/1.1\r\n" : "POST / HTTP/1.1\r\nContent-Length: 100\r\n\r\nx");
  }
  ASSERT_TRUE(eventually([&] { return server_->openConnections() == 600; }));
  for (int round = 0; round < 5; ++round) {
    const auto before = SteadyClock::now();
    EXPECT_EQ(get("lin").body, "linux build\n");
    EXPECT_LT(SteadyClock::now() - before, 1s);
  }
}

TEST_F(ServerTest, PipelinedRequestsAreAnsweredInOrder) {
  start(ServerOptions{});
  std::unique_ptr<RawClient> c = client();
  const std::string lin = "GET " + std::string(kRoute) + "?file=lin HTTP/1.1\r\n\r\n";
  c->send(lin + "HEAD " + std::string(kRoute) + "?file=win HTTP/1.1\r\n\r\n" + "GET /x HTTP/1.1\r\n\r\n" +
          "GET " + std::string(kRoute) + "?file=win HTTP/1.1\r\nConnection: close\r\n\r\n");
  const std::string all = c->receiveAll(20s);
  std::vector<size_t> starts;
  for (size_t at = all.find("HTTP/1.1 "); at != std::string::npos; at = all.find("HTTP/1.1 ", at + 1))
    if (at == 0 || all.compare(at - 2, 2, "\r\n") == 0 || all.compare(at - 1, 1, "\n") == 0) starts.push_back(at);
  ASSERT_GE(starts.size(), 4u);
  EXPECT_EQ(test::parseReply(all.substr(0, starts[1])).body, "linux build\n");
  const test::Reply head = test::parseReply(all.substr(starts[1], starts[2] - starts[1]));
  EXPECT_EQ(head.headers.at("Content-Length"), std::to_string(big_.size()));
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(test::parseReply(all.substr(starts[2], starts[3] - starts[2])).status, 404);
  EXPECT_TRUE(test::parseReply(all.substr(starts[3])).body == big_);
}

// A build sent from its file leaves the connection open for the next request.
TEST_F(ServerTest, AConnectionServesTheNextRequestAfterABuildFromItsFile) {
  start(ServerOptions{});
  std::unique_ptr<RawClient> c = client();
  c->send("GET " + std::string(kRoute) + "?file=win HTTP/1.1\r\n\r\n");
  std::string reply;
  const auto whole = [&] {
    const size_t head = reply.find("\r\n\r\n");
    return head != std::string::npos && reply.size() >= head + 4 + big_.size();
  };
  while (!whole()) {
    const std::string more = c->receiveSome(1 << 20);
    ASSERT_FALSE(more.empty()) << "ended after " << reply.size() << " bytes";
    reply += more;
  }
  EXPECT_TRUE(test::parseReply(reply).body == big_);
  c->send("GET " + std::string(kRoute) + "?file=lin HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(test::parseReply(c->receiveAll(5s)).body, "linux build\n");
}

TEST_F(ServerTest, BeyondTheCapNewConnectionsAreClosedUntilOneEnds) {
  ServerOptions o;
  o.maxConnections = 10;
  start(o);
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < 10; ++i) held.push_back(client());
  ASSERT_TRUE(eventually([&] { return server_->openConnections() == 10; }));
  std::unique_ptr<RawClient> extra = client();
  extra->send("GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(extra->receiveAll(5s), "");
  EXPECT_FALSE(extra->timedOut());
  held.pop_back();
  ASSERT_TRUE(eventually([&] { return server_->openConnections() == 9; }));
  EXPECT_EQ(get("lin").status, 200);
}

// Near the descriptor limit, a new connection makes room: the one that has
// waited longest for a request head is closed.
TEST_F(ServerTest, NearTheDescriptorLimitTheIdlestWaitingConnectionMakesRoom) {
  ServerOptions o;
  o.threads = 1;
  o.descriptorLimit = 64;
  ASSERT_EQ(descriptorCap(o.descriptorLimit), 32u);
  start(o);
  std::vector<std::unique_ptr<RawClient>> idle;
  for (size_t i = 0; i < 32; ++i) {
    idle.push_back(client());
    ASSERT_TRUE(eventually([&] { return server_->openConnections() == i + 1; }));
  }
  EXPECT_EQ(get("lin").body, "linux build\n");
  EXPECT_EQ(idle.front()->receiveAll(5s), "");
  EXPECT_FALSE(idle.front()->timedOut());
  EXPECT_TRUE(idle[1]->receiveSome(1, 0ms).empty() && idle[1]->timedOut());  // still held
  EXPECT_TRUE(eventually([&] { return server_->openConnections() == 31; }));
}

// Out of descriptors, accepting closes the idlest connection waiting for a
// head and goes on: a client behind 200 idle ones is answered.
TEST_F(ServerTest, OutOfDescriptorsTheIdlestWaitingConnectionIsClosedAndAcceptingGoesOn) {
  std::string error;
  listener_ = platform::TcpListener::open(0, error);
  ASSERT_TRUE(listener_) << error;
  port_ = listener_->port();
  ServerOptions o;
  o.threads = 1;
  server_ = std::make_unique<Server>(*listener_, dir_.string(), o);
  // Every client waits in the listener's queue before the server runs.
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 200; ++i) idle.push_back(client());
  RawClient good(false, port_);
  good.send("GET / HTTP/1.1\r\nConnection: close\r\n\r\n");
  // The process may open a handful of descriptors more, no more.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = static_cast<rlim_t>(good.fd() + 9);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  thread_ = std::thread([this] { result_ = server_->run(); });
  const std::string reply = good.receiveAll(5s);
  const bool timedOut = good.timedOut();
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(test::parseReply(reply).body, "404 page not found\n");
  EXPECT_EQ(idle.front()->receiveAll(5s), "");
  EXPECT_FALSE(idle.front()->timedOut());
}

TEST_F(ServerTest, StopEndsRunWithNoError) {
  start(ServerOptions{});
  std::unique_ptr<RawClient> idle = client();
  ASSERT_TRUE(eventually([&] { return server_->openConnections() == 1; }));
  server_->stop();
  thread_.join();
  EXPECT_EQ(result_, "");
  server_.reset();
  EXPECT_EQ(idle->receiveAll(5s), "");  // its connection was closed with the server
  EXPECT_FALSE(idle->timedOut());
}

}  // namespace
}  // namespace vorla::httpd
