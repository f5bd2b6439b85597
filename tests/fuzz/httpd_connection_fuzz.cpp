// One connection of the download server, driven as its poller drives it, over
// a scripted socket and a clock the input moves: bytes arrive in any pieces,
// the client takes the reply at any pace or stops, time jumps. The connection
// is advanced only when its socket is ready or its deadline has come, as the
// poller does. Whatever happens: a connection that waits names a deadline
// still ahead; a deadline reached with nothing to read or write ends it, so
// no phase outlives its limit; every reply starts with a status line; nothing
// is sent after the sending side is shut, and the file part of a reply stays
// inside the file.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "httpd/connection.h"
#include "httpd/reply.h"
#include "httpd/route.h"

namespace {

// The client's side of one scripted socket.
struct FakeSocket {
  std::string input;      // arrived, not read yet
  bool peerClosed = false;
  size_t capacity = 4096;  // what the system holds for the client at most
  size_t unsent = 0;       // held now
  std::string received;    // what the client has been sent, files as '#'
  bool shutDown = false;
  bool sentAfterShutdown = false;
  bool fileOutside = false;
  bool held = false;
};

std::map<vorla::platform::SocketHandle, FakeSocket> g_sockets;

// Never destroyed: the clean-up at exit still needs it.
const std::string& downloadDir() {
  static const std::string* dir = new std::string([] {
    const char* tmp = std::getenv("TMPDIR");
    const std::string d = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_httpd." + std::to_string(::getpid());
    std::filesystem::create_directories(d + "/win");
    std::ofstream(d + "/win/vorlasdk.zip", std::ios::binary) << "PK\x03\x04" << std::string(70'000, 'z');
    std::atexit([] { std::filesystem::remove_all(downloadDir()); });
    return d;
  }());
  return *dir;
}

}  // namespace

// The route's handler, kept small: a text reply, a small build in memory or a
// large build sent from its file, as the query's "file" asks (the handler
// itself logs through a library this compiler cannot build).
namespace vorla::httpd {
Reply download(const DownloadRequest& request, const std::string& dir, SmallBuilds*) {
  const bool close = !request.keepAlive;
  const bool body = request.head.method != "HEAD";
  const std::string file = firstQueryValue(request.head.target, "file");
  Reply r;
  r.keepOpen = !close;
  if (file == "lin") {
    auto bytes = std::make_shared<const std::string>(std::string("\x7f" "ELF") + std::string(300, 'x'));
    appendReplyHead(r.bytes, 200, {{"Content-Type", "application/octet-stream"}}, bytes->size(), close);
    if (body) r.body = std::move(bytes);
  } else if (file == "win") {
    auto opened = platform::ReadOnlyFile::openRegular(dir + "/win/vorlasdk.zip");
    if (!opened) __builtin_trap();
    appendReplyHead(r.bytes, 200, {{"Content-Type", "application/zip"}}, opened->size(), close);
    if (body) {
      r.fileSize = opened->size();
      r.file = std::move(opened);
    }
  } else {
    r.bytes = textReply(404, "File not found.", close, body);
  }
  return r;
}
}  // namespace vorla::httpd

// The socket calls of the connection, answered by the script.
namespace vorla::platform {

TcpConnection::~TcpConnection() { g_sockets.erase(socket_); }

IoResult TcpConnection::receive(char* buf, size_t cap) {
  FakeSocket& s = g_sockets.at(socket_);
  if (s.input.empty()) return {s.peerClosed ? IoResult::Status::Closed : IoResult::Status::WouldBlock, 0};
  const size_t n = std::min(cap, s.input.size());
  s.input.copy(buf, n);
  s.input.erase(0, n);
  return {IoResult::Status::Ok, n};
}

IoResult TcpConnection::send(std::string_view first, std::string_view second, AfterSend) {
  FakeSocket& s = g_sockets.at(socket_);
  if (s.shutDown) s.sentAfterShutdown = true;
  if (s.peerClosed) return {IoResult::Status::Failed, 0};
  const size_t room = s.capacity - s.unsent;
  if (room == 0) return {IoResult::Status::WouldBlock, 0};
  const std::string both = std::string(first) + std::string(second);
  const size_t n = std::min(room, both.size());
  s.received.append(both, 0, n);
  s.unsent += n;
  return {IoResult::Status::Ok, n};
}

IoResult TcpConnection::sendFile(ReadOnlyFile& file, uint64_t offset, uint64_t count) {
  FakeSocket& s = g_sockets.at(socket_);
  if (s.shutDown) s.sentAfterShutdown = true;
  if (offset + count > file.size()) s.fileOutside = true;
  if (s.peerClosed) return {IoResult::Status::Failed, 0};
  const size_t room = s.capacity - s.unsent;
  if (room == 0) return {IoResult::Status::WouldBlock, 0};
  const size_t n = static_cast<size_t>(std::min<uint64_t>(room, count));
  s.received.append(n, '#');
  s.unsent += n;
  return {IoResult::Status::Ok, n};
}

void TcpConnection::holdPartialSegments(bool hold) { g_sockets.at(socket_).held = hold; }
void TcpConnection::shutdownSending() { g_sockets.at(socket_).shutDown = true; }
void TcpConnection::resetOnClose() {}
std::optional<size_t> TcpConnection::unsentBytes() const { return g_sockets.at(socket_).unsent; }

}  // namespace vorla::platform

namespace {

using namespace std::chrono_literals;
using vorla::httpd::Clock;
using vorla::httpd::Connection;

const char* const kRequests[] = {
    "GET /api/v4/vorlasdk/download/?file=lin HTTP/1.1\r\nHost: h\r\n\r\n",
    "GET /api/v4/vorlasdk/download/?file=win HTTP/1.1\r\nHost: h\r\n\r\n",
    "HEAD /api/v4/vorlasdk/download/?file=win HTTP/1.1\r\nHost: h\r\n\r\n",
    "GET /api/v4/vorlasdk/download/?file=lin HTTP/1.0\r\n\r\n",
    "GET /api/v4/vorlasdk/download/?file=mac HTTP/1.1\r\nConnection: close\r\n\r\n",
    "POST /api/v4/vorlasdk/download/?file=lin HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789",
    "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
    "GET /other HTTP/1.1\r\n\r\n",
    "GET /api/v4/vorlasdk/download/?file=lin HTTP/2.0\r\n\r\n",
    "BAD\r\n\r\n",
};

vorla::httpd::ConnectionLimits limits() {
  vorla::httpd::ConnectionLimits l;
  l.maxHead = 1024;
  l.headIdle = 100ms;
  l.headTotal = 300ms;
  l.bodyTotal = 300ms;
  l.sendStall = 200ms;
  l.minDrain = 256;
  l.linger = 50ms;
  l.maxDiscardedBody = 4096;
  return l;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)downloadDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  static const vorla::httpd::ConnectionLimits kLimits = limits();
  const vorla::platform::SocketHandle handle = 1;
  g_sockets[handle] = FakeSocket{};
  g_sockets[handle].capacity = in.ConsumeIntegralInRange<size_t>(1, 8192);
  FakeSocket* s = &g_sockets[handle];

  Clock::time_point now{};
  std::string scratch(in.ConsumeIntegralInRange<size_t>(1, 4096), '\0');
  auto connection = std::make_unique<Connection>(std::make_unique<vorla::platform::TcpConnection>(handle),
                                                 downloadDir(), nullptr, kLimits, now);
  Connection::Wait wait = connection->advance(now, false, scratch);
  // One poller turn: the connection is advanced when its socket is ready or
  // its deadline has come, and only then.
  const auto turn = [&](bool tookBytes) {
    const bool readable = !wait.write && (!s->input.empty() || s->peerClosed);
    const bool writable = wait.write && (s->unsent < s->capacity || s->peerClosed);
    const bool due = now >= wait.deadline;
    if (!readable && !writable && !due) return;
    wait = connection->advance(now, readable, scratch);
    if (!wait.done && wait.deadline <= now) __builtin_trap();  // a wait that has already run out
    // At its deadline with nothing to read or write, and nothing taken by
    // the client since, the connection ends.
    if (due && !readable && !writable && !tookBytes && !wait.done) __builtin_trap();
    if (s->sentAfterShutdown || s->fileOutside) __builtin_trap();
  };
  for (int step = 0; !wait.done && step < 200 && in.remaining_bytes() > 0; ++step) {
    bool tookBytes = false;
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: s->input += kRequests[in.ConsumeIntegralInRange<size_t>(0, std::size(kRequests) - 1)]; break;
      case 1: s->input += in.ConsumeRandomLengthString(64); break;
      case 2: now += std::chrono::milliseconds(in.ConsumeIntegralInRange<int>(0, 400)); break;
      case 3: now = std::max(now, wait.deadline); break;
      case 4: {
        const size_t n = std::min(s->unsent, in.ConsumeIntegralInRange<size_t>(0, 10'000));
        s->unsent -= n;
        tookBytes = n > 0;
        break;
      }
      default: s->peerClosed = true; break;
    }
    turn(tookBytes);
  }
  // Then the client falls silent, its unread input lost: time alone ends the
  // connection, within a few deadlines (requests already read are answered first).
  s->input.clear();
  for (int deadline = 0; !wait.done && deadline < 20; ++deadline) {
    now = std::max(now, wait.deadline);
    turn(false);
  }
  if (!wait.done) __builtin_trap();
  // What the client got starts as a status line (or as much of one as it took).
  const std::string_view statusLine = "HTTP/1.1 ";
  if (s->received.compare(0, statusLine.size(), statusLine, 0, std::min(statusLine.size(), s->received.size())) != 0)
    __builtin_trap();
  connection.reset();
  return 0;
}
