#include "console/process_exit.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "console/io.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace vorla {
namespace {

std::mutex& hookMutex() {
  static std::mutex m;
  return m;
}

std::map<int, ExitHook>& hooks() {
  static std::map<int, ExitHook> h;
  return h;
}

}  // namespace

void exitProcess(int status) { throw ProcessExit{status}; }

int registerExitHook(ExitHook hook) {
  static int next = 0;
  std::lock_guard lock(hookMutex());
  hooks().emplace(++next, std::move(hook));
  return next;
}

void unregisterExitHook(int id) {
  std::lock_guard lock(hookMutex());
  hooks().erase(id);
}

void runExitHooks() {
  std::map<int, ExitHook> pending;
  {
    std::lock_guard lock(hookMutex());
    pending.swap(hooks());
  }
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) it->second();
  io::out().flush();
  io::err().flush();
}

void endOnClosedOutput(bool mayWait) {
  static std::mutex mutex;
  static std::optional<std::thread::id> ender;
  {
    std::unique_lock lock(mutex);
    if (ender) {
      if (*ender == std::this_thread::get_id() || !mayWait) return;
      std::condition_variable never;  // the ending thread ends the process
      for (;;) never.wait(lock);
    }
    ender = std::this_thread::get_id();
  }
  platform::restoreTerminalForExit();
  runExitHooks();
  platform::endByClosedOutput();
}

}  // namespace vorla
