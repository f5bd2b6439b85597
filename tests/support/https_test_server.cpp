/*
 * Runs an httplib TLS server on a thread of its own and keeps a copy of each request that reaches
 * a registered route. post and get wrap the test's handler in recording, which stores the copy
 * before the handler runs. baseUrl has a real port only after start has bound one.
 */
#include "support/https_test_server.h"

#include <chrono>
#include <stdexcept>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorla::test {

// The result points into this record and lasts no longer than it; of several headers with the same
// name the first wins.
const std::string* RecordedRequest::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (k == name) return &v;
  return nullptr;
}

bool RecordedRequest::hasHeaderIgnoringCase(const std::string& name) const {
  for (const auto& h : headers)
    if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return true;
  return false;
}

HttpsTestServer::HttpsTestServer(const SelfSignedCertificate& cert)
    : server_(cert.certificate(), cert.key()) {
  if (!server_.is_valid()) throw std::runtime_error("test server: TLS set-up failed");
}

HttpsTestServer::~HttpsTestServer() {
  server_.stop();
  // There is no thread to join when start was not called or found no port.
  if (thread_.joinable()) thread_.join();
}

HttpsTestServer::Handler HttpsTestServer::recording(Handler handler) {
  return [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest r{req.method, req.target, req.path, {}, req.body};
    for (const auto& h : req.headers) r.headers.emplace_back(h.first, h.second);
    {
      // Held just for the append, so a handler may itself call requests() without a deadlock.
      std::lock_guard lock(mutex_);
      requests_.push_back(std::move(r));
    }
    handler(req, res);
  };
}

void HttpsTestServer::post(const std::string& pattern, Handler handler) {
  server_.Post(pattern, recording(std::move(handler)));
}

void HttpsTestServer::get(const std::string& pattern, Handler handler) {
  server_.Get(pattern, recording(std::move(handler)));
}

void HttpsTestServer::start() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test server: no loopback port");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // Waits up to about a second, 500 steps of 2 ms, for the new thread to get the server running.
  for (int i = 0; i < 500 && !server_.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

std::string HttpsTestServer::baseUrl() const {
  return "https://127.0.0.1:" + std::to_string(port_);
}

std::vector<RecordedRequest> HttpsTestServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::string unusedLoopbackUrl() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // sin_port is still 0, so bind picks a free port and getsockname writes its number back into
  // addr.
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  if (fd >= 0) ::close(fd);  // never listened on: connections are refused
  if (!bound) throw std::runtime_error("no loopback port");
  return "https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

}  // namespace vorla::test
