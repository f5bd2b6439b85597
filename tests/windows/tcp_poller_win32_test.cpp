// Winsock under the download server: a listener that takes IPv4 and IPv6
// clients and keeps its port to itself, connections that never block, a
// poller that reports the ready sockets by token and any thread's wake-up,
// files sent as the socket takes them, read-only files that others may
// delete while they are served, and a standard output whose reader may go.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "platform/poller.h"
#include "platform/standard_output.h"
#include "platform/tcp.h"
#include "support/env_override.h"
#include "windows/loopback_client.h"

namespace vorla {
namespace {

namespace fs = std::filesystem;
using platform::IoResult;
using platform::Millis;
using platform::Poller;
using platform::TcpListener;

// An upper limit for a wait, not a delay: a wait ends as soon as its event arrives.
constexpr Millis kFailSafe = test::kLoopbackFailSafe;
using Client = test::LoopbackClient;

// Wine's ntdll exports this function and Windows' own does not, so finding it tells the two apart.
bool underWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Port 0 lets the system pick a free port, which tests read back with port(). A failure is
// recorded but null is still returned, so callers must check the pointer before using it.
std::unique_ptr<TcpListener> openListener(int port = 0) {
  std::string error;
  auto listener = TcpListener::open(port, error);
  EXPECT_TRUE(listener) << error;
  return listener;
}

std::unique_ptr<Poller> newPoller() {
  std::string error;
  auto poller = Poller::create(error);
  EXPECT_TRUE(poller) << error;
  return poller;
}

// Waits until the token is ready; its event, or nothing when the fail-safe passes.
std::optional<Poller::Event> waitFor(Poller& poller, uint64_t token) {
  std::vector<Poller::Event> events;
  const auto until = std::chrono::steady_clock::now() + kFailSafe;
  while (std::chrono::steady_clock::now() < until) {
    // Events for other tokens are passed over and the wait starts again with the full limit, so
    // the total can exceed kFailSafe, up to nearly twice.
    poller.wait(events, kFailSafe);
    for (const Poller::Event& e : events)
      if (e.token == token) return e;
  }
  return std::nullopt;
}

// The listener is watched under token 0 only while this runs, so later waits see just what the
// test itself added; no other socket in the poller may use 0 meanwhile. Readiness without a
// connection leads to another wait, and null comes back once a wait runs out.
std::unique_ptr<platform::TcpConnection> acceptOne(TcpListener& listener, Poller& poller) {
  poller.add(listener.handle(), 0, Poller::Read);
  std::unique_ptr<platform::TcpConnection> connection;
  while (!connection && waitFor(poller, 0)) {
    TcpListener::Accepted a = listener.tryAccept();
    EXPECT_NE(a.status, TcpListener::Accepted::Status::Failed) << a.error;
    connection = std::move(a.connection);
  }
  poller.remove(listener.handle());
  return connection;
}

TEST(TcpWindows, OneListenerTakesIPv4AndIPv6Clients) {
  auto listener = openListener();
  auto poller = newPoller();
  ASSERT_TRUE(listener && poller);
  for (const int family : {AF_INET, AF_INET6}) {
    SCOPED_TRACE(family == AF_INET ? "IPv4" : "IPv6");
    Client client(family, listener->port());
    ASSERT_TRUE(client.connected());
    EXPECT_TRUE(acceptOne(*listener, *poller));
    // The only client has been taken, so a further accept must return at once instead of blocking.
    EXPECT_EQ(listener->tryAccept().status, TcpListener::Accepted::Status::NoneWaiting);
  }
}

TEST(TcpWindows, SecondListenerOnThePortFails) {
  auto first = openListener();
  ASSERT_TRUE(first);
  const int port = first->port();
  std::string error;
  // The first listener has to stay alive here, as it is what holds the port.
  EXPECT_FALSE(TcpListener::open(port, error));
  // "address already in use"; wine says "access denied" when the port is held exclusively
  EXPECT_EQ(error.rfind("listen tcp :" + std::to_string(port) + ": bind: ", 0), 0u) << error;
}

// One accepted connection, its loopback client and a poller.
class TcpConnectionWindows : public ::testing::Test {
 protected:
  // The client can connect before anything accepts it, because the system completes the connection
  // in the listener's backlog. A failed assertion here keeps the test body from running, so tests
  // use the members without null checks.
  void SetUp() override {
    listener = openListener();
    poller = newPoller();
    ASSERT_TRUE(listener && poller);
    client = std::make_unique<Client>(AF_INET, listener->port());
    connection = acceptOne(*listener, *poller);
    ASSERT_TRUE(connection);
  }
  std::unique_ptr<TcpListener> listener;
  std::unique_ptr<Poller> poller;
  std::unique_ptr<Client> client;
  std::unique_ptr<platform::TcpConnection> connection;
};

TEST_F(TcpConnectionWindows, ReceiveReportsNothingYetThenTheBytesThenTheEnd) {
  char buf[64];
  // The client has sent nothing so far; a blocking socket would hang here.
  EXPECT_EQ(connection->receive(buf, sizeof buf).status, IoResult::Status::WouldBlock);

  ASSERT_TRUE(poller->add(connection->handle(), 5, Poller::Read));
  client->send("hello");
  ASSERT_TRUE(waitFor(*poller, 5));
  const IoResult got = connection->receive(buf, sizeof buf);
  ASSERT_EQ(got.status, IoResult::Status::Ok);
  EXPECT_EQ(std::string(buf, got.bytes), "hello");

  // This closes only the client's sending side. The end of the stream also counts as readable, and
  // since "hello" was already drained, the next receive meets the end itself.
  client->shutdownSending();
  const auto end = waitFor(*poller, 5);
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->readable);
  EXPECT_EQ(connection->receive(buf, sizeof buf).status, IoResult::Status::Closed);
}

TEST_F(TcpConnectionWindows, ResetOnCloseDropsTheConnection) {
  ASSERT_EQ(connection->send("partial reply").status, IoResult::Status::Ok);
  connection->resetOnClose();
  // Linger switched on with a time of zero makes the close send a reset instead of an orderly end.
  // Reading the option back checks the setting even where the reset can't be observed.
  linger set{};
  int size = sizeof set;
  ASSERT_EQ(::getsockopt(static_cast<SOCKET>(connection->handle()), SOL_SOCKET, SO_LINGER,
                         reinterpret_cast<char*>(&set), &size), 0);
  EXPECT_TRUE(set.l_onoff != 0 && set.l_linger == 0);
  connection.reset();
  int error = 0;
  client->readToEnd(error);
  if (underWine()) GTEST_SKIP() << "wine ends the stream with a FIN whatever the linger; the reset is for a real Windows machine";
  EXPECT_EQ(error, WSAECONNRESET);
}

// The fixed seed gives the same bytes on each run, and their lack of pattern makes a piece sent
// from the wrong offset show up in the comparison.
std::string randomBytes(size_t n) {
  std::mt19937 gen(7);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

TEST_F(TcpConnectionWindows, FileGoesOutAsTheSocketTakesIt) {
  test::TempDir dir;
  const std::string content = randomBytes(16 << 20);  // more than the socket buffers hold
  auto file = platform::ReadOnlyFile::openRegular(dir.write("build.zip", content).string());
  ASSERT_TRUE(file);

  uint64_t sent = 0;
  IoResult r{IoResult::Status::Ok};
  // A call may take fewer bytes than offered, so the offset advances by what was reported. The
  // loop should end because the socket is full, not because the 16,777,216 bytes ran out.
  while (sent < content.size() && (r = connection->sendFile(*file, sent, content.size() - sent)).status ==
                                      IoResult::Status::Ok)
    sent += r.bytes;
  ASSERT_EQ(r.status, IoResult::Status::WouldBlock) << "sent " << sent;  // nobody reads yet

  std::string received;
  int error = -1;
  // Until the join, received and error belong to this thread and must not be read here.
  std::thread reader([&] { received = client->readToEnd(error); });
  ASSERT_TRUE(poller->add(connection->handle(), 9, Poller::Write));
  // Each wake-up sends until the socket refuses more, then waits for room again. Any other status
  // leaves the loop with sent short of the full size.
  while (sent < content.size() && waitFor(*poller, 9)) {
    while (sent < content.size() &&
           (r = connection->sendFile(*file, sent, content.size() - sent)).status == IoResult::Status::Ok)
      sent += r.bytes;
    if (r.status != IoResult::Status::WouldBlock) break;
  }
  // Asking for one byte from the file's end can't be met, and it must be reported as Closed, since
  // WouldBlock would have a caller wait for bytes that never come.
  EXPECT_EQ(connection->sendFile(*file, content.size(), 1).status, IoResult::Status::Closed);
  // This has to precede the join: the reader goes on until the stream ends.
  connection->shutdownSending();
  reader.join();
  EXPECT_EQ(error, 0);
  EXPECT_EQ(received.size(), content.size());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both 16 MiB strings.
  EXPECT_TRUE(received == content);
}

TEST(PollerWindows, RemovedSocketsAreNoLongerReportedAndTheOthersKeepTheirTokens) {
  auto listener = openListener();
  auto poller = newPoller();
  ASSERT_TRUE(listener && poller);
  std::vector<std::unique_ptr<Client>> clients;
  std::vector<std::unique_ptr<platform::TcpConnection>> connections;
  for (uint64_t token = 1; token <= 3; ++token) {
    clients.push_back(std::make_unique<Client>(AF_INET, listener->port()));
    connections.push_back(acceptOne(*listener, *poller));
    ASSERT_TRUE(connections.back());
    ASSERT_TRUE(poller->add(connections.back()->handle(), token, Poller::Read));
  }
  EXPECT_FALSE(poller->add(connections[1]->handle(), 8, Poller::Read));  // already watched
  poller->remove(connections[0]->handle());
  // The third connection changes from token 3 to 30, so seeing 3 below would mean the old token
  // survived.
  ASSERT_TRUE(poller->modify(connections[2]->handle(), 30, Poller::Read));
  for (auto& client : clients) client->send("x");

  std::set<uint64_t> seen;
  std::vector<Poller::Event> events;
  // The bytes may arrive in separate rounds, so tokens are gathered over several waits; an empty
  // result means the limit passed. The two watched connections are drained each round, while the
  // removed one keeps its byte unread and would show up as token 1 if it were still watched.
  while (seen.size() < 2) {
    poller->wait(events, kFailSafe);
    if (events.empty()) break;
    for (const Poller::Event& e : events) seen.insert(e.token);
    char buf[8];
    for (size_t i = 1; i < 3; ++i) connections[i]->receive(buf, sizeof buf);
  }
  EXPECT_EQ(seen, (std::set<uint64_t>{2, 30}));
  // A removed socket can't be modified back into the poller; it would need a new add.
  EXPECT_FALSE(poller->modify(connections[0]->handle(), 1, Poller::Read));
}

TEST(PollerWindows, WakeFromAnotherThreadEndsTheWaitOnce) {
  auto poller = newPoller();
  ASSERT_TRUE(poller);
  std::thread waker([&] { poller->wake(); });
  std::vector<Poller::Event> events;
  // No socket was added and no time limit is given, so only the wake-up can end this wait. The
  // thread may call wake() before the wait begins, so the wake-up has to stay pending until it is
  // collected.
  poller->wait(events, std::nullopt);
  waker.join();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].token, Poller::kWakeToken);
  poller->wait(events, Millis(0));
  EXPECT_TRUE(events.empty());  // the wake-up was taken
}

TEST(ReadOnlyFileWindows, ReadsAtAnOffsetAndRefusesAFolder) {
  test::TempDir dir;
  const fs::path path = dir.write("vorlasdk.zip", "zip bytes");
  auto file = platform::ReadOnlyFile::openRegular(path.string());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 9u);
  char buf[16];
  // Offset 4 of the nine bytes leaves "bytes", so five are returned although 16 were asked for.
  // Offset 9 is exactly the end and gives 0, not an error.
  ASSERT_EQ(file->readAt(buf, sizeof buf, 4), 5);
  EXPECT_EQ(std::string(buf, 5), "bytes");
  EXPECT_EQ(file->readAt(buf, sizeof buf, 9), 0);
  EXPECT_FALSE(platform::ReadOnlyFile::openRegular(dir.path().string()));
}

TEST(ReadOnlyFileWindows, OthersMayDeleteTheFileWhileItIsServed) {
  test::TempDir dir;
  const fs::path path = dir.write("vorlasdk.zip", "old build");
  auto file = platform::ReadOnlyFile::openRegular(path.string());
  ASSERT_TRUE(file);
  std::error_code error;
  // Windows refuses to delete an open file unless the handle shares delete access, so this
  // succeeds only if openRegular asked for that sharing.
  fs::remove(path, error);
  EXPECT_FALSE(error) << error.message();
  char buf[16];
  ASSERT_EQ(file->readAt(buf, sizeof buf, 0), 9);
  EXPECT_EQ(std::string(buf, 9), "old build");  // the opened file, whatever the path names now
}

// Standard output pointed at a pipe for the scope of a test.
class OutputPipe {
 public:
  // The old handle is saved before the swap. The 65,536 byte buffer lets a test write a short line
  // and read it back on the same thread without blocking.
  OutputPipe() : saved_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    CreatePipe(&reader_, &writer_, nullptr, 1 << 16);
    SetStdHandle(STD_OUTPUT_HANDLE, writer_);
  }
  ~OutputPipe() {
    // Restored before the writer is closed, so standard output never names a closed handle.
    SetStdHandle(STD_OUTPUT_HANDLE, saved_);
    CloseHandle(writer_);
    if (reader_) CloseHandle(reader_);
  }
  // Blocks while the pipe is empty, so call it only after something was written. The text is cut
  // to the bytes that came, and is empty if the read fails.
  std::string read(DWORD n) {
    std::string text(n, '\0');
    DWORD got = 0;
    ReadFile(reader_, text.data(), n, &got, nullptr);
    text.resize(got);
    return text;
  }
  // Clearing the handle keeps the destructor from closing it a second time.
  void closeReader() {
    CloseHandle(reader_);
    reader_ = nullptr;
  }

 private:
  HANDLE saved_, reader_ = nullptr, writer_ = nullptr;
};

TEST(StandardOutputWindows, WritesUntilTheReaderGoes) {
  OutputPipe pipe;
  EXPECT_TRUE(platform::writeStandardOutput("{\"line\":1}\n"));
  // Ten characters and the newline make 11 bytes.
  EXPECT_EQ(pipe.read(11), "{\"line\":1}\n");
  // This was the pipe's only read end, so the next write fails instead of filling the buffer.
  pipe.closeReader();
  EXPECT_FALSE(platform::writeStandardOutput("{\"line\":2}\n"));
}

}  // namespace
}  // namespace vorla
