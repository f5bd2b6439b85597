// Termination signals on Windows: the console control handler runs on a thread
// the system creates for each event, so the watcher needs no thread of its own.
#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "platform/signals.h"

namespace vorla::platform {

struct TerminationSignalWatcher::Impl {
  std::function<void()> onSignal;
};

namespace {

std::atomic<TerminationSignalWatcher::Impl*> g_watcher{nullptr};

BOOL WINAPI controlHandler(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      if (auto* watcher = g_watcher.load()) {
        watcher->onSignal();
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void blockTerminationSignals() {}

TerminationSignalWatcher::TerminationSignalWatcher(std::function<void()> onSignal)
    : impl_(std::make_unique<Impl>()) {
  impl_->onSignal = std::move(onSignal);
  g_watcher.store(impl_.get());
  SetConsoleCtrlHandler(controlHandler, TRUE);
}

TerminationSignalWatcher::~TerminationSignalWatcher() {
  SetConsoleCtrlHandler(controlHandler, FALSE);
  g_watcher.store(nullptr);
}

void setEndSignalHandler(std::function<void(int)>) {}

void endBySignal(int signal) { std::_Exit(128 + signal); }

void endByClosedOutput() { std::_Exit(1); }

void exitImmediately(int status) { std::_Exit(status); }

}  // namespace vorla::platform
