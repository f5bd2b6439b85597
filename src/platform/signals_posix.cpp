/*
 * Takes termination signals by sigwait on one thread, so the callbacks run as ordinary code rather
 * than inside a signal handler. SIGINT and SIGTERM call onSignal and the wait goes on; SIGHUP and
 * SIGQUIT run the process-wide end handler and then end the process. This relies on the signals
 * being blocked in every thread.
 */
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/signals.h"

namespace vorla::platform {
namespace {

sigset_t terminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGQUIT);
  return set;
}

std::mutex g_endMutex;
std::function<void(int)> g_endHandler;

// Returns a copy, so the handler runs without the mutex held and may itself call
// setEndSignalHandler.
std::function<void(int)> endHandler() {
  std::lock_guard lock(g_endMutex);
  return g_endHandler;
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
      // Tested before the signal is looked at, because the destructor's own SIGTERM would
      // otherwise reach onSignal.
      if (stopping.load()) return;
      if (signal == SIGHUP || signal == SIGQUIT) {
        if (auto handler = endHandler()) handler(signal);
        // Reached when no handler is set, or when the handler returns.
        endBySignal(signal);
      }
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
  // Set before the thread starts, which may call it at once.
  impl_->onSignal = std::move(onSignal);
  impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

TerminationSignalWatcher::~TerminationSignalWatcher() {
  // Stored before the signal is sent, so the woken thread sees it and returns.
  impl_->stopping.store(true);
  // Wakes the thread's sigwait; the signal is blocked everywhere, so it
  // reaches only that thread.
  pthread_kill(impl_->thread.native_handle(), SIGTERM);
  impl_->thread.join();
}

void setEndSignalHandler(std::function<void(int)> handler) {
  std::lock_guard lock(g_endMutex);
  g_endHandler = std::move(handler);
}

// The default action is restored before the signal is unblocked, as a pending one is delivered at
// that moment. Should the process survive the raise, _exit gives the shell's usual status, such as
// 143 for SIGTERM (15).
void endBySignal(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  // Raised at this thread with the signal unblocked here: the default action
  // ends the whole process.
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

void endByClosedOutput() { endBySignal(SIGPIPE); }

void exitImmediately(int status) { ::_exit(status); }

}  // namespace vorla::platform
