#pragma once
// An HTTPS server on 127.0.0.1 and an ephemeral port for in-process tests: it
// answers with the handlers given to it and records every request it got.
#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/test_tls.h"

namespace vorla::test {

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query exactly as sent
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent
  std::string body;

  // The value of the header with exactly this name, or nullptr.
  const std::string* header(const std::string& name) const;
  bool hasHeaderIgnoringCase(const std::string& name) const;
};

class HttpsTestServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit HttpsTestServer(const SelfSignedCertificate& cert);
  ~HttpsTestServer();  // stops the server and joins its threads
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  // Routes are added before start().
  void post(const std::string& pattern, Handler handler);
  void get(const std::string& pattern, Handler handler);
  void start();

  std::string baseUrl() const;  // "https://127.0.0.1:<port>"
  std::vector<RecordedRequest> requests() const;

 private:
  Handler recording(Handler handler);

  httplib::SSLServer server_;
  int port_ = -1;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};

// A loopback address where nothing listens: a port that was just free.
std::string unusedLoopbackUrl();

}  // namespace vorla::test
