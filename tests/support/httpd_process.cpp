/*
 * Runs the real download server as a child process and talks to it over plain sockets. The child's
 * standard output comes through a pipe and is collected into output_ only while a method here
 * reads it. On the client side, request connects, sends, reads until the server closes and splits
 * the reply.
 */
#include "support/httpd_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vorla::test {

using Clock = std::chrono::steady_clock;

HttpdProcess::HttpdProcess(const std::string& downloadDir, int openFileLimit) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> env;
  // An inherited entry is left out, so the child sees a single VORLA_DOWNLOAD_DIR; the 19
  // characters compared include the equals sign.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "VORLA_DOWNLOAD_DIR=", 19) != 0) env.emplace_back(*e);
  env.push_back("VORLA_DOWNLOAD_DIR=" + downloadDir);
  std::vector<char*> envp;
  // envp and argv hold pointers into env and args, so those strings must stay unchanged until
  // posix_spawn has returned.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = VORLA_BINARY, command = "httpd";
  std::vector<std::string> args = {program, command};
  // The shell sets the limit and becomes the server, so pid() stays its process id.
  if (openFileLimit > 0)
    args = {"/bin/sh", "-c", "ulimit -n " + std::to_string(openFileLimit) + " && exec \"$0\" httpd", program};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // With the parent's copy of the writing end closed, reads can reach end of file once the child's
  // side is gone.
  out_ = fds[0];
  if (rc != 0) throw std::runtime_error("posix_spawn failed");
  if (!waitFor("Starting http file sever")) throw std::runtime_error("httpd did not start: " + output_);
  // The first log line comes just before the listening socket; give it a moment.
  for (int i = 0; i < 100; ++i) {
    // Each probe closes itself at the end of its pass; 100 tries 20 ms apart allow about two
    // seconds.
    RawClient probe;
    if (probe.fd() >= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

HttpdProcess::~HttpdProcess() {
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
}

void HttpdProcess::readPending(int timeoutMs) {
  if (out_ < 0) return;
  pollfd p{out_, POLLIN, 0};
  while (::poll(&p, 1, timeoutMs) > 0) {
    char buf[4096];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) return;
    output_.append(buf, static_cast<size_t>(n));
    // Only the first poll waits; after that the loop takes what is already there and stops.
    timeoutMs = 0;
  }
}

const std::string& HttpdProcess::output() {
  readPending(0);
  return output_;
}

bool HttpdProcess::waitFor(const std::string& text, std::chrono::milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  // The search covers all output since the start, so text that came before this call counts too.
  while (output_.find(text) == std::string::npos) {
    if (Clock::now() >= until) return false;
    readPending(50);
  }
  return true;
}

void HttpdProcess::signal(int sig) { ::kill(pid_, sig); }

void HttpdProcess::closeOutput() {
  ::close(out_);
  // Makes readPending return at once and keeps the destructor from closing the descriptor again.
  out_ = -1;
}

// An empty result means a time-out or an end by a signal; ended() tells the two apart.
std::optional<int> HttpdProcess::waitExit(std::chrono::milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  while (!reaped_) {
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
      // The system may give a reaped process id to another process; the flag keeps the destructor
      // from killing that one.
      reaped_ = true;
      break;
    }
    if (Clock::now() >= until) return std::nullopt;
    // Draining the pipe while waiting keeps a server with much to log from blocking on a full pipe
    // and never exiting.
    readPending(20);
  }
  readPending(0);
  if (!WIFEXITED(status_)) return std::nullopt;
  return WEXITSTATUS(status_);
}

RawClient::RawClient(bool ipv6, int port) {
  fd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int rc;
  if (ipv6) {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    a.sin6_port = htons(static_cast<uint16_t>(port));
    rc = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  } else {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    rc = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  if (rc != 0) {
    ::close(fd_);
    // A failed connection does not throw but shows as a negative fd(), which the probe loop in
    // HttpdProcess relies on.
    fd_ = -1;
  }
}

RawClient::~RawClient() {
  if (fd_ >= 0) ::close(fd_);
}

void RawClient::send(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // The kernel may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed connection into an error instead of a SIGPIPE that would end the test.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

std::string RawClient::receiveSome(size_t max, std::chrono::milliseconds timeout) {
  timedOut_ = false;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) {
    timedOut_ = true;
    return "";
  }
  std::string buf(max, '\0');
  const ssize_t n = ::recv(fd_, buf.data(), max, 0);
  // A close and a receive error both give an empty string with timedOut_ false.
  buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return buf;
}

std::string RawClient::receiveAll(std::chrono::milliseconds timeout) {
  std::string all;
  const auto until = Clock::now() + timeout;
  for (;;) {
    // One deadline covers the whole reply: each piece gets the time that is left, so a slow
    // trickle cannot extend it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) {
      timedOut_ = true;
      return all;
    }
    std::string piece = receiveSome(1 << 20, left);
    if (piece.empty()) return all;
    all += piece;
  }
}

Reply parseReply(const std::string& raw) {
  Reply r;
  const size_t end = raw.find("\r\n\r\n");
  // A reply cut off before the blank line after its headers comes back with status 0.
  if (end == std::string::npos || raw.size() < 12) return r;
  // In "HTTP/1.1 200 OK" the version and the space fill indexes 0 to 8, so the status digits start
  // at 9.
  r.status = std::stoi(raw.substr(9, 3));
  size_t at = raw.find("\r\n") + 2;
  // The last header's line end is at end itself, so the step past it moves at beyond end and stops
  // the loop.
  while (at < end) {
    const size_t eol = raw.find("\r\n", at);
    const std::string line = raw.substr(at, eol - at);
    const size_t colon = line.find(": ");
    r.headers[line.substr(0, colon)] = line.substr(colon + 2);
    at = eol + 2;
  }
  r.body = raw.substr(end + 4);
  return r;
}

Reply request(const std::string& method, const std::string& target, bool ipv6, int port) {
  RawClient client(ipv6, port);
  client.send(method + " " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
  return parseReply(client.receiveAll());
}

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  // The C++ standard fixes this generator's sequence for a given seed; each byte is the low 8 bits
  // of one draw.
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

}  // namespace vorla::test
