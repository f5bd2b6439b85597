#pragma once
// The real program's download server for one test: `vorlasdk httpd` with its
// standard output on a pipe, and a raw HTTP client for port 8090 that sends
// exactly the bytes a test gives it.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorla::test {

class HttpdProcess {
 public:
  // Starts the server with VORLA_DOWNLOAD_DIR set to downloadDir and waits
  // until it has written its first log line. openFileLimit: when not 0, the
  // soft and hard limit of descriptors it starts with.
  explicit HttpdProcess(const std::string& downloadDir, int openFileLimit = 0);
  ~HttpdProcess();  // kills and reaps it if it still runs
  HttpdProcess(const HttpdProcess&) = delete;
  HttpdProcess& operator=(const HttpdProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Everything written to standard output so far (reads what is pending).
  const std::string& output();
  // Waits until the output holds text; false on time-out.
  bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  void signal(int sig);
  // Closes the reading end of its standard output, as a log reader that exits.
  void closeOutput();
  std::optional<int> waitExit(std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  // Whether waitExit saw it end, by exit or by a signal.
  bool ended() const { return reaped_; }

 private:
  void readPending(int timeoutMs);
  pid_t pid_ = -1;
  int out_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  std::string output_;
};

// A client connection to 127.0.0.1 (or ::1), port 8090 unless told.
class RawClient {
 public:
  explicit RawClient(bool ipv6 = false, int port = 8090);
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  void send(const std::string& bytes);
  // Reads up to max bytes; empty when the server closed (or on time-out, see timedOut()).
  std::string receiveSome(size_t max = 65536, std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  // Reads until the server closes the connection.
  std::string receiveAll(std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));
  bool timedOut() const { return timedOut_; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool timedOut_ = false;
};

struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names as sent
  std::string body;
};

// Splits a whole reply ("HTTP/1.1 200 OK\r\n...\r\n\r\nbody").
Reply parseReply(const std::string& raw);

// Sends one request with "Connection: close" and reads the whole reply.
Reply request(const std::string& method, const std::string& target, bool ipv6 = false, int port = 8090);

// n bytes of a build that the download tests serve, the same for the same seed.
std::string randomBytes(size_t n, unsigned seed);

}  // namespace vorla::test
