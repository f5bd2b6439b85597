#pragma once
// Ends a git library transfer whose server stays silent: the library waits on
// its socket without a time-out, so a thread watches for signs of life (the
// host key, credentials, progress) and, when none came in time, shuts the
// connection down under the library, which then fails as on a lost server.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/socket_handle.h"
#include "scm/git_transport.h"

namespace vorla::scm {

class TransferWatchdog {
 public:
  // url: the server's address ("git@host:path" or "ssh://[user@]host[:port]/path").
  TransferWatchdog(const std::string& url, const SshTimeouts& timeouts);
  ~TransferWatchdog();
  TransferWatchdog(const TransferWatchdog&) = delete;
  TransferWatchdog& operator=(const TransferWatchdog&) = delete;

  void connected();  // the handshake is done: from now on the keep-alive limit applies
  void alive();      // the server said something
  // The transfer is given up: its connection is shut down now, and so is any
  // it opens later.
  void cancel();
  // Why the connection was ended; empty while it was not.
  std::string expired() const;

 private:
  void watch();
  void shutDownOurs() const;
  using Clock = std::chrono::steady_clock;
  const int port_;
  const SshTimeouts timeouts_;
  std::set<platform::SocketHandle> before_;  // connections to that port that were open already
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  Clock::time_point lastSign_ = Clock::now();
  bool connected_ = false, stopping_ = false, cancelled_ = false;
  std::string expired_;
  std::thread thread_;
};

// The TCP port of an SSH address: 22 unless "ssh://host:port/" names one.
int sshPort(const std::string& url);

}  // namespace vorla::scm
