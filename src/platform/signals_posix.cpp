#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/signals.h"

namespace vorla::platform {
namespace {

sigset_t terminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

struct TerminationSignalWatcher::Impl {
  std::function<void()> onSignal;
  std::atomic<bool> stopping{false};
  std::thread thread;

  void run() {
    const sigset_t set = terminationSignals();
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) != 0) continue;
      if (stopping.load()) return;
      onSignal();
    }
  }
};

void blockTerminationSignals() {
  const sigset_t set = terminationSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignalWatcher::TerminationSignalWatcher(std::function<void()> onSignal)
    : impl_(std::make_unique<Impl>()) {
  blockTerminationSignals();  // the thread inherits the mask
  impl_->onSignal = std::move(onSignal);
  impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

TerminationSignalWatcher::~TerminationSignalWatcher() {
  impl_->stopping.store(true);
  // Wakes the thread's sigwait; the signal is blocked everywhere, so it
  // reaches only that thread.
  pthread_kill(impl_->thread.native_handle(), SIGTERM);
  impl_->thread.join();
}

void exitImmediately(int status) { ::_exit(status); }

}  // namespace vorla::platform
