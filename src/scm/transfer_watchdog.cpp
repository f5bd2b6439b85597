#include "scm/transfer_watchdog.h"

#include <vector>

#include "platform/socket_watch.h"

namespace vorla::scm {

int sshPort(const std::string& url) {
  const std::string scheme = "ssh://";
  if (url.rfind(scheme, 0) != 0) return 22;
  std::string authority = url.substr(scheme.size(), url.find('/', scheme.size()) - scheme.size());
  authority = authority.substr(authority.find('@') == std::string::npos ? 0 : authority.find('@') + 1);
  const size_t colon = authority.rfind(':');
  if (colon == std::string::npos || authority.find(']', colon) != std::string::npos) return 22;
  try {
    const int port = std::stoi(authority.substr(colon + 1));
    return port > 0 && port < 65536 ? port : 22;
  } catch (const std::exception&) {
    return 22;
  }
}

TransferWatchdog::TransferWatchdog(const std::string& url, const SshTimeouts& timeouts)
    : port_(sshPort(url)), timeouts_(timeouts) {
  for (platform::SocketHandle s : platform::connectionsToPort(port_)) before_.insert(s);
  thread_ = std::thread([this] { watch(); });
}

TransferWatchdog::~TransferWatchdog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void TransferWatchdog::connected() {
  std::lock_guard lock(mutex_);
  connected_ = true;
  lastSign_ = Clock::now();
}

void TransferWatchdog::alive() {
  std::lock_guard lock(mutex_);
  lastSign_ = Clock::now();
}

void TransferWatchdog::cancel() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  wake_.notify_all();
}

std::string TransferWatchdog::expired() const {
  std::lock_guard lock(mutex_);
  return expired_;
}

void TransferWatchdog::shutDownOurs() const {
  for (platform::SocketHandle s : platform::connectionsToPort(port_))
    if (!before_.count(s)) platform::shutDownConnection(s);
}

void TransferWatchdog::watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_ && expired_.empty()) {
    if (cancelled_) {
      // A connection the library opens after the cancel is ended too, as soon as it shows.
      shutDownOurs();
      wake_.wait_for(lock, std::chrono::milliseconds(20));
      continue;
    }
    const auto limit = connected_ ? timeouts_.silence() : timeouts_.connect;
    const auto deadline = lastSign_ + limit;
    if (Clock::now() < deadline) {
      wake_.wait_until(lock, deadline);
      continue;
    }
    expired_ = connected_ ? "the git server did not answer for " + std::to_string(limit.count()) + " seconds"
                          : "the git server did not complete the connection within " +
                                std::to_string(limit.count()) + " seconds";
    shutDownOurs();
  }
}

}  // namespace vorla::scm
