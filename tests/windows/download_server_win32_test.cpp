// The download server's engine on Winsock, in-process: two poller threads
// share the listener, every client gets the whole build, a head that stalls
// is closed at its idle limit (milliseconds here) while others are served,
// and stop() ends the run with no error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "httpd/server.h"
#include "support/env_override.h"
#include "util/logga.h"
#include "windows/loopback_client.h"

namespace vorla::httpd {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kGetWin = "GET /api/v4/vorlasdk/download/?file=win HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

class DownloadServerWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogSink([](std::string_view) {});
    fs::create_directories(dir_.path() / "win");
    std::mt19937 gen(3);
    build_ = "PK\x03\x04" + std::string(8 << 20, '\0');
    for (size_t i = 4; i < build_.size(); ++i) build_[i] = static_cast<char>(gen());
    std::ofstream(dir_.path() / "win" / "vorlasdk.zip", std::ios::binary) << build_;
  }
  void TearDown() override {
    if (server_) {
      server_->stop();
      thread_.join();
      EXPECT_EQ(result_, "");
    }
    setLogSink(nullptr);
  }

  void start(ServerOptions options) {
    std::string error;
    listener_ = platform::TcpListener::open(0, error);
    ASSERT_TRUE(listener_) << error;
    options.threads = 2;
    server_ = std::make_unique<Server>(*listener_, dir_.path().string(), options);
    thread_ = std::thread([this] { result_ = server_->run(); });
  }
  // The body of a whole download, or what came with its error.
  std::string download(int family) {
    test::LoopbackClient client(family, listener_->port());
    if (!client.connected()) return "not connected";
    client.send(kGetWin);
    int error = 0;
    const std::string reply = client.readToEnd(error);
    const size_t end = reply.find("\r\n\r\n");
    if (error != 0 || reply.rfind("HTTP/1.1 200 OK\r\n", 0) != 0 || end == std::string::npos)
      return "error " + std::to_string(error) + ": " + reply.substr(0, 200);
    return reply.substr(end + 4);
  }

  test::TempDir dir_;
  std::string build_;
  std::unique_ptr<platform::TcpListener> listener_;
  std::unique_ptr<Server> server_;
  std::thread thread_;
  std::string result_;
};

TEST_F(DownloadServerWindows, ClientsAtOnceEachGetTheWholeBuild) {
  start({});
  std::vector<std::string> bodies(4);
  std::vector<std::thread> clients;
  for (size_t i = 0; i < bodies.size(); ++i)
    clients.emplace_back([&, i] { bodies[i] = download(i % 2 ? AF_INET6 : AF_INET); });
  for (std::thread& t : clients) t.join();
  for (const std::string& body : bodies) {
    EXPECT_EQ(body.size(), build_.size()) << body.substr(0, 200);
    EXPECT_TRUE(body == build_);
  }
}

TEST_F(DownloadServerWindows, AStalledHeadIsClosedAtItsIdleLimitWhileOthersAreServed) {
  ServerOptions options;
  options.limits.headIdle = 200ms;
  start(options);
  test::LoopbackClient stalled(AF_INET, listener_->port());
  ASSERT_TRUE(stalled.connected());
  stalled.send("GET / HTT");
  EXPECT_TRUE(download(AF_INET) == build_);
  int error = -1;
  EXPECT_EQ(stalled.readToEnd(error), "");  // closed without a reply
  EXPECT_NE(error, WSAETIMEDOUT);
}

}  // namespace
}  // namespace vorla::httpd
