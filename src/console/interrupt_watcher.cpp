#include "console/interrupt_watcher.h"

#include <map>
#include <memory>
#include <mutex>

#include "console/io.h"
#include "console/process_exit.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace vorla::console {
namespace {

std::mutex g_mutex;
std::map<int, std::function<void()>> g_owners;
int g_nextOwner = 0;
std::unique_ptr<platform::TerminationSignalWatcher> g_watcher;

void onTerminationSignal() {
  std::function<void()> owner;
  {
    std::lock_guard lock(g_mutex);
    if (!g_owners.empty()) owner = g_owners.rbegin()->second;
  }
  if (owner) {
    owner();
    return;
  }
  killedByUser();
}

}  // namespace

std::string killedByUserText() { return "\n\n\nThe program is killed by the user\n\n"; }

namespace {

// A hang-up or quit at a list or a prompt: the terminal is restored and the
// spinner stopped before the signal ends the process as usual.
void onEndSignal(int) {
  platform::restoreTerminalForExit();
  runExitHooks();
}

}  // namespace

void startInterruptWatcher() {
  if (g_watcher) return;
  platform::setEndSignalHandler(onEndSignal);
  g_watcher = std::make_unique<platform::TerminationSignalWatcher>(onTerminationSignal);
}

void stopInterruptWatcher() { g_watcher.reset(); }

void killedByUser() {
  // Terminal restored and spinner line erased first, so that the message
  // follows three truly empty lines instead of a half-drawn frame. No widget
  // of the main flow may enter raw mode after this.
  platform::restoreTerminalForExit();
  runExitHooks();
  io::out() << killedByUserText() << std::flush;
  platform::exitImmediately(0);
}

void endProcessNow(int status) {
  platform::restoreTerminalForExit();
  runExitHooks();
  platform::exitImmediately(status);
}

SignalOwnership::SignalOwnership(std::function<void()> onSignal) {
  std::lock_guard lock(g_mutex);
  id_ = ++g_nextOwner;
  g_owners.emplace(id_, std::move(onSignal));
}

SignalOwnership::~SignalOwnership() {
  std::lock_guard lock(g_mutex);
  g_owners.erase(id_);
}

}  // namespace vorla::console
