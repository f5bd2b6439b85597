// The download server as users meet it: the real program on port 8090 in the
// test's own network namespace.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "support/httpd_process.h"

namespace vorla {
namespace {

namespace fs = std::filesystem;
using test::HttpdProcess;
using test::randomBytes;
using test::RawClient;
using test::request;
using namespace std::chrono_literals;

constexpr const char* kRoute = "/api/v4/vorlasdk/download/";

// The parent directories come first because ofstream does not create them. An existing file is
// truncated and rewritten in place, so a test that needs the old content to live on must write
// elsewhere and rename.
void writeFile(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

// Lines that do not start with a brace are passed over. One that does but was cut short makes
// parse throw, which fails the test.
std::vector<nlohmann::json> logLines(const std::string& output) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("{")) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// SetUp lays out the builds but leaves the server off, so that a test can swap a build before it
// calls start(). There is no macarm directory, which gives the request table its missing build.
// The server object outlives TearDown and is destroyed with the fixture.
class HttpdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X in this buffer with the name it made, so the string must be
    // writable and is copied to dir_ only afterwards.
    std::string pattern = (fs::temp_directory_path() / "vorla-httpd-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The first four bytes are the signature of a zip file. The rest is random, so a block that is
    // lost, repeated or out of place shows up in a comparison of the bodies.
    zip_ = "PK\x03\x04" + randomBytes(300'000, 1);
    writeFile(dir_ / "lin" / "vorlasdk", "linux build\n");
    writeFile(dir_ / "win" / "vorlasdk.zip", zip_);
    fs::create_directories(dir_ / "mac" / "vorlasdk");  // a directory where the build should be
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The new process is constructed before the assignment destroys the previous one. A test that
  // calls this again must first have waited for the old server to end, or both would want port
  // 8090.
  void start() { server_ = std::make_unique<HttpdProcess>(dir_.string()); }

  fs::path dir_;
  std::string zip_;
  std::unique_ptr<HttpdProcess> server_;
};

TEST_F(HttpdTest, RequestTable) {
  start();
  struct Case {
    std::string method, target;
    int status;
    std::string body;  // "" with status 200: the zip
  };
  const std::string route = kRoute;
  // Two different 404 texts tell where a request stopped. "File not found." comes from the
  // download route when the value names no build, "404 page not found" from a path outside the
  // route. Dot segments count, also when encoded: download/%2e%2e/download2/ resolves to
  // /api/v4/vorlasdk/download2/, which is outside.
  const std::vector<Case> cases = {
      {"GET", route + "?file=win", 200, ""},
      {"POST", route + "?file=win", 200, ""},
      {"GET", route + "deeper/path?x=1&file=win", 200, ""},
      {"POST", "/api/v4/vorlasdk/download?file=win", 200, ""},
      {"GET", route + "?file=lin", 200, "linux build\n"},
      {"GET", route, 400, "Get 'file' not specified in url.\n"},
      {"GET", route + "?file=", 400, "Get 'file' not specified in url.\n"},
      {"GET", route + "?file=Lin", 404, "File not found.\n"},
      {"GET", route + "?file=linux", 404, "File not found.\n"},
      {"GET", route + "?file=mac", 404, "File not found.\n"},     // a directory
      {"GET", route + "?file=macarm", 404, "File not found.\n"},  // missing
      {"GET", route + "?file=..%2Flin%2Fvorlasdk", 404, "File not found.\n"},
      {"GET", route + "..?file=win", 404, "404 page not found\n"},
      {"GET", route + "%2e%2e/download2/?file=win", 404, "404 page not found\n"},
      {"GET", "/api/v4/vorlasdk/downloads?file=win", 404, "404 page not found\n"},
      {"GET", "/?file=win", 404, "404 page not found\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    test::Reply r = request(c.method, c.target);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 200 && c.body.empty()) {
      EXPECT_EQ(r.headers["Content-Disposition"], "attachment; filename=vorlasdk.zip");
      EXPECT_EQ(r.headers["Content-Type"], "application/zip");
      EXPECT_EQ(r.headers["Content-Length"], std::to_string(zip_.size()));
      // Compared inside EXPECT_TRUE so that a mismatch does not print 300 kB of binary data.
      EXPECT_TRUE(r.body == zip_);
    } else if (c.status == 200) {
      EXPECT_EQ(r.headers["Content-Disposition"], "attachment; filename=vorlasdk");
      EXPECT_EQ(r.headers["Content-Type"], "application/octet-stream");  // short text: zero padding
      EXPECT_EQ(r.body, c.body);
    } else {
      EXPECT_EQ(r.headers["Content-Type"], "text/plain; charset=utf-8");
      EXPECT_EQ(r.headers["X-Content-Type-Options"], "nosniff");
      EXPECT_EQ(r.body, c.body);
    }
  }
}

TEST_F(HttpdTest, HeadSendsHeadersOnlyAndIpv6IsServed) {
  start();
  test::Reply head = request("HEAD", std::string(kRoute) + "?file=win");
  EXPECT_EQ(head.status, 200);
  // HEAD must announce the length that GET would send, although no body follows.
  EXPECT_EQ(head.headers["Content-Length"], std::to_string(zip_.size()));
  EXPECT_EQ(head.body, "");
  test::Reply v6 = request("GET", std::string(kRoute) + "?file=win", true);
  EXPECT_EQ(v6.status, 200);
  EXPECT_TRUE(v6.body == zip_);
}

TEST_F(HttpdTest, LogLinesPerRequest) {
  start();
  request("GET", kRoute);
  request("GET", std::string(kRoute) + "?file=%3Cb%3E");
  request("GET", "/elsewhere?file=win");
  request("GET", std::string(kRoute) + "?file=win");
  // A reply can arrive before its log lines have been read, so the test waits for the last
  // expected message before it takes the output.
  ASSERT_TRUE(server_->waitFor("Client requests: win"));
  const std::vector<nlohmann::json> lines = logLines(server_->output());
  std::vector<std::pair<std::string, std::string>> seen;
  for (const nlohmann::json& j : lines) {
    seen.emplace_back(j["level"], j["msg"]);
    EXPECT_EQ(j["JobID"], "");
    EXPECT_EQ(j["pid"], server_->pid());
  }
  // One line for the start, then: no file given logs "download" alone, file=<b> logs two lines,
  // /elsewhere logs none, file=win logs two. That makes 1 + 1 + 2 + 0 + 2 = 6.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"info", "Starting http file sever"}, {"warning", "download"}, {"warning", "download"},
      {"info", "Client requests: <b>"},     {"warning", "download"}, {"info", "Client requests: win"}};
  EXPECT_EQ(seen, expected);
  // Parsing turns the escapes back into < and >, so the escaped form can be checked in the raw
  // output only.
  EXPECT_NE(server_->output().find("Client requests: \\u003cb\\u003e"), std::string::npos);
}

TEST_F(HttpdTest, KeepAliveCarriesSeveralRequestsAndSmallBodiesAreDropped) {
  start();
  RawClient c;
  // The five body bytes must be consumed even though the download has no use for them. Left in the
  // stream, they would make the next request line start with "helloGET".
  c.send("POST " + std::string(kRoute) + "?file=lin HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello");
  // Connection: close makes the server end the connection after this reply, which is what lets
  // receiveAll finish.
  c.send("GET " + std::string(kRoute) + "?file=lin HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const std::string all = c.receiveAll();
  // The search starts at 1 to step over the status line of the first reply at position 0.
  const size_t second = all.find("HTTP/1.1 200", 1);
  ASSERT_NE(second, std::string::npos) << all;
  EXPECT_EQ(test::parseReply(all.substr(0, second)).body, "linux build\n");
  EXPECT_EQ(test::parseReply(all.substr(second)).body, "linux build\n");
}

TEST_F(HttpdTest, BadRequestsAreRefusedAndServingGoesOn) {
  start();
  struct Case {
    std::string bytes;
    std::string statusLine;
  };
  // No body is sent with the two POST heads, so their 413 has to be decided from the headers.
  // 2147483648 is 2^31, one more than a signed 32-bit integer holds.
  const std::vector<Case> cases = {
      {"NONSENSE\r\n\r\n", "HTTP/1.1 400"},
      {"GET /a HTTP/3.0\r\n\r\n", "HTTP/1.1 505"},
      {"GET /%zz HTTP/1.1\r\n\r\n", "HTTP/1.1 400"},
      {"GET / HTTP/1.1\r\nX: " + std::string(20000, 'a') + "\r\n\r\n", "HTTP/1.1 431"},
      {"POST / HTTP/1.1\r\nContent-Length: 2147483648\r\n\r\n", "HTTP/1.1 413"},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 413"},
  };
  for (const Case& c : cases) {
    // Cut to 40 bytes to keep the 20000-byte header out of the failure message.
    SCOPED_TRACE(c.bytes.substr(0, 40));
    RawClient client;
    client.send(c.bytes);
    const std::string reply = client.receiveAll(5s);
    // A reply alone is not enough: the server must also close the connection, or the read would
    // run into its 5 seconds.
    EXPECT_FALSE(client.timedOut());
    EXPECT_TRUE(reply.starts_with(c.statusLine)) << reply.substr(0, 60);
  }
  EXPECT_EQ(request("GET", std::string(kRoute) + "?file=lin").status, 200);
}

TEST_F(HttpdTest, HundredsOfSlowConnectionsLeaveAGoodClientServedWithinASecond) {
  start();
  // Heads and bodies that are started and then left to trickle.
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 400; ++i) {
    slow.push_back(std::make_unique<RawClient>());
    // Odd ones send a head without its closing blank line, even ones a body with 1 of its 100
    // bytes: 200 connections of each kind.
    slow.back()->send(i % 2 ? "GET / HTTP/1.1\r\n" : "POST / HTTP/1.1\r\nContent-Length: 100\r\n\r\nx");
  }
  for (int round = 0; round < 5; ++round) {
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(request("GET", std::string(kRoute) + "?file=lin").body, "linux build\n");
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  }
  // A closed connection would give an empty read too, so the timeout is what proves it open. The
  // read must come first, because timedOut() tells about the last one.
  for (const auto& c : slow) EXPECT_TRUE(c->receiveSome(1, 0ms).empty() && c->timedOut());  // still held
}

TEST_F(HttpdTest, AStandardOutputNobodyReadsNeitherHoldsNorEndsTheServing) {
  start();
  // Nobody reads the log: the pipe fills, then the log queue, and lines are dropped.
  int served = 0;
  for (int i = 0; i < 3000; ++i)
    served += request("GET", std::string(kRoute) + "?file=lin").body == "linux build\n";
  // Log lines may be lost here, replies may not.
  EXPECT_EQ(served, 3000);
  // Once the output drains, one line says how many were dropped.
  ASSERT_TRUE(server_->waitFor("log lines dropped", 10s));
  const std::vector<nlohmann::json> lines = logLines(server_->output());
  long dropped = 0, requestLines = 0;
  for (const nlohmann::json& j : lines) {
    const std::string msg = j["msg"];
    if (msg.find(" log lines dropped: standard output did not take them") != std::string::npos) {
      EXPECT_EQ(j["level"], "warning");
      // The message begins with the count, and stol stops at the space after it. There may be
      // several such lines, so the counts are added up.
      dropped += std::stol(msg);
    }
    // The start line and the drop notices stay out of this sum, leaving the two lines that each
    // request causes.
    requestLines += msg == "download" || msg == "Client requests: lin";
  }
  EXPECT_GT(dropped, 0);
  // Every line is either written whole or counted as dropped.
  EXPECT_EQ(requestLines + dropped, 2 * 3000);
  // The reader leaves: the logging stops, the serving goes on.
  server_->closeOutput();
  for (int i = 0; i < 50; ++i) EXPECT_EQ(request("GET", std::string(kRoute) + "?file=lin").status, 200);
  // An empty result after a wait of 0 ms means that the process is still running.
  EXPECT_FALSE(server_->waitExit(0ms).has_value());
}

// Reads the head and the first bytes of a download, leaving the rest unread.
std::string startDownload(RawClient& c, const std::string& file) {
  c.send("GET " + std::string(kRoute) + "?file=" + file + " HTTP/1.1\r\nConnection: close\r\n\r\n");
  return c.receiveSome(4096);
}

TEST_F(HttpdTest, ABuildReplacedWhileServedGoesOutWholeInItsOldVersion) {
  // 32 MiB is far more than the sockets normally buffer, so the server is still in the middle of
  // the reply when the file is replaced.
  const std::string old = "PK\x03\x04" + randomBytes(32 << 20, 2);
  writeFile(dir_ / "win" / "vorlasdk.zip", old);
  start();
  RawClient c;
  std::string raw = startDownload(c, "win");
  const std::string replacement = "PK\x03\x04" + randomBytes(1000, 3);
  writeFile(dir_ / "win" / "new.zip", replacement);
  // The rename puts a new file under the name, while a descriptor already open keeps the old one.
  // Writing to vorlasdk.zip directly would have changed the very file being sent.
  fs::rename(dir_ / "win" / "new.zip", dir_ / "win" / "vorlasdk.zip");
  raw += c.receiveAll(60s);
  test::Reply r = test::parseReply(raw);
  EXPECT_EQ(r.headers["Content-Length"], std::to_string(old.size()));
  EXPECT_TRUE(r.body == old);
  EXPECT_TRUE(request("GET", std::string(kRoute) + "?file=win").body == replacement);
}

TEST_F(HttpdTest, AFileThatShrinksMidReplyClosesTheConnection) {
  const std::string big = "PK\x03\x04" + randomBytes(32 << 20, 4);
  writeFile(dir_ / "win" / "vorlasdk.zip", big);
  start();
  RawClient c;
  std::string raw = startDownload(c, "win");
  // This cuts the same file that is being sent down to 1 MiB, after the head has promised 33554436
  // bytes.
  fs::resize_file(dir_ / "win" / "vorlasdk.zip", 1 << 20);
  raw += c.receiveAll(60s);
  // The missing bytes cannot come any more, so the server has to close. A client left waiting
  // would time out here.
  EXPECT_FALSE(c.timedOut());
  test::Reply r = test::parseReply(raw);
  EXPECT_EQ(r.headers["Content-Length"], std::to_string(big.size()));
  EXPECT_LT(r.body.size(), big.size());
}

TEST_F(HttpdTest, HundredConcurrentDownloadsAreByteExact) {
  const std::string build = "PK\x03\x04" + randomBytes(1 << 20, 6);
  writeFile(dir_ / "win" / "vorlasdk.zip", build);
  start();
  std::vector<std::thread> clients;
  // The threads share nothing they write except this counter; build is only read.
  std::atomic<int> exact{0};
  for (int i = 0; i < 100; ++i)
    clients.emplace_back([&] {
      if (request("GET", std::string(kRoute) + "?file=win").body == build) ++exact;
    });
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(exact.load(), 100);
}

TEST_F(HttpdTest, PortInUseIsLoggedAsAnErrorAndEndsWithZero) {
  start();
  HttpdProcess* first = server_.get();
  // A second server fails to bind the same port instead of sharing it.
  std::string pattern = (fs::temp_directory_path() / "vorla-httpd-2-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  std::unique_ptr<HttpdProcess> second;
  // A constructor that throws is caught so that the directory is removed before ASSERT_TRUE ends
  // the test.
  try {
    second = std::make_unique<HttpdProcess>(pattern);
  } catch (const std::exception&) {
  }
  fs::remove_all(pattern);
  ASSERT_TRUE(second);
  // The status is 0 even though the bind failed; the failure shows in the log alone, as the line
  // after the start message.
  EXPECT_EQ(second->waitExit(), 0);
  const std::vector<nlohmann::json> lines = logLines(second->output());
  ASSERT_EQ(lines.size(), 2u) << second->output();
  EXPECT_EQ(lines[1]["level"], "error");
  EXPECT_EQ(lines[1]["msg"], "listen tcp :8090: bind: address already in use");
  EXPECT_EQ(request("GET", std::string(kRoute) + "?file=lin").status, 200);  // the first still serves
  EXPECT_FALSE(first->waitExit(0ms).has_value());
}

// Counts the lines whose message equals msg exactly; a message that merely contains it adds
// nothing.
size_t linesWith(const std::string& output, const std::string& msg) {
  size_t n = 0;
  for (const nlohmann::json& j : logLines(output)) n += j["msg"] == msg;
  return n;
}

// Whatever ends the server right after it answered, the log lines of that
// request are written first; a log reader that has gone does not hold the end up.
TEST_F(HttpdTest, EveryServedRequestIsLoggedBeforeTheServerEnds) {
  struct Case {
    const char* name;
    int signal;
  } cases[] = {{"SIGTERM", SIGTERM}, {"Ctrl-C", SIGINT}};
  for (const Case& c : cases) {
    // The signal follows the reply at once, so writing the log races with ending. Twenty rounds
    // per signal give a lost line many chances to appear.
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
      start();
      ASSERT_EQ(request("GET", std::string(kRoute) + "?file=lin").status, 200);
      server_->signal(c.signal);
      // ASSERT rather than EXPECT, because the next round may start a server only once this one
      // has left the port.
      ASSERT_EQ(server_->waitExit(), 0);
      const std::string out = server_->output();
      EXPECT_EQ(linesWith(out, "download"), 1u) << out;
      EXPECT_EQ(linesWith(out, "Client requests: lin"), 1u) << out;
      EXPECT_NE(out.find("The program is killed by the user"), std::string::npos) << out;
    }
  }
  // Its output closed, the server ends at once all the same.
  start();
  ASSERT_EQ(request("GET", std::string(kRoute) + "?file=lin").status, 200);
  server_->closeOutput();
  const auto before = std::chrono::steady_clock::now();
  server_->signal(SIGTERM);
  // The wait is longer than the 3 seconds allowed below, so a slow end is measured and reported
  // instead of being cut off at the limit.
  server_->waitExit(5s);
  EXPECT_TRUE(server_->ended());
  EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);
}

// With few descriptors and many idle clients, the idlest waiting connection
// makes room for a new one, which gets its build at once.
TEST_F(HttpdTest, UnderALowDescriptorLimitIdleSocketsLeaveAGoodClientServed) {
  // The second argument is the descriptor limit: 64 for the 200 idle clients that follow, with the
  // good one connecting last.
  server_ = std::make_unique<HttpdProcess>(dir_.string(), 64);
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 200; ++i) idle.push_back(std::make_unique<RawClient>());
  RawClient good;
  good.send("GET " + std::string(kRoute) + "?file=lin HTTP/1.1\r\nConnection: close\r\n\r\n");
  const std::string reply = good.receiveAll(3s);
  EXPECT_FALSE(good.timedOut());
  EXPECT_EQ(test::parseReply(reply).body, "linux build\n");
  // The first of the idle ones was closed to make room; the server serves on.
  EXPECT_EQ(idle.front()->receiveAll(3s), "");
  EXPECT_FALSE(idle.front()->timedOut());
  EXPECT_EQ(request("GET", std::string(kRoute) + "?file=lin").body, "linux build\n");
  EXPECT_FALSE(server_->waitExit(0ms).has_value());
}

TEST_F(HttpdTest, SigtermEndsTheServerThroughTheWatcher) {
  start();
  server_->signal(SIGTERM);
  EXPECT_EQ(server_->waitExit(), 0);
  EXPECT_NE(server_->output().find("The program is killed by the user"), std::string::npos);
}

#ifndef VORLA_SANITIZE
// RssAnon counts resident memory that no file backs, in kB, so cached pages of the build do not
// distort it. The label is 8 characters long, hence substr(8). The result is -1 when the process
// or the line is not there.
long anonymousKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("RssAnon:")) return std::stol(line.substr(8));
  return -1;
}

TEST_F(HttpdTest, ASparseMultiGigabyteBuildCostsAFewMegabytes) {
  {
    std::ofstream(dir_ / "win" / "vorlasdk.zip", std::ios::binary | std::ios::trunc) << "PK\x03\x04";
  }
  const uintmax_t size = (2ull << 30) + 4096;  // offsets past 32 bits
  // Growing the file adds zeros without writing them, so on a file system with sparse files its
  // 2147487744 bytes take up almost no disk space.
  fs::resize_file(dir_ / "win" / "vorlasdk.zip", size);
  start();
  const long before = anonymousKb(server_->pid());
  std::atomic<long> peak{before};
  std::atomic<bool> done{false};
  std::thread sampler([&] {
    while (!done) {
      // Load and store are separate steps, which is enough because this thread is the only writer
      // of peak. A reading of -1 cannot lower it.
      peak = std::max(peak.load(), anonymousKb(server_->pid()));
      std::this_thread::sleep_for(100ms);
    }
  });
  std::vector<std::thread> clients;
  std::atomic<int> complete{0};
  for (int i = 0; i < 2; ++i)
    clients.emplace_back([&] {
      RawClient c;
      c.send("GET " + std::string(kRoute) + "?file=win HTTP/1.1\r\nConnection: close\r\n\r\n");
      std::vector<char> buf(1 << 20);
      uintmax_t total = 0;
      for (ssize_t n; (n = ::recv(c.fd(), buf.data(), buf.size(), 0)) > 0;) total += static_cast<uintmax_t>(n);
      // The total includes the response head, so a complete reply exceeds the file's size. The
      // bytes are counted and not kept, as two clients would otherwise hold over 4 GiB.
      if (total > size) ++complete;
    });
  for (std::thread& t : clients) t.join();
  // Set after the clients are joined, so sampling covers both downloads whole; without it the join
  // below would never return.
  done = true;
  sampler.join();
  EXPECT_EQ(complete.load(), 2);
  // 8 MiB at most for both downloads together.
  EXPECT_LT(peak.load() - before, 8 * 1024) << "RssAnon grew from " << before << " kB to " << peak << " kB";
}
#endif

}  // namespace
}  // namespace vorla
