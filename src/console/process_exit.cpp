#include "console/process_exit.h"

#include <condition_variable>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "console/io.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace vorla {
namespace {

// The hooks not run yet, and those running now with the thread that runs
// each, under one mutex.
struct HookRegistry {
  std::mutex mutex;
  std::condition_variable hookEnded;
  std::map<int, ExitHook> hooks;
  std::map<int, std::thread::id> running;
};

HookRegistry& registry() {
  static HookRegistry r;
  return r;
}

}  // namespace

void exitProcess(int status) { throw ProcessExit{status}; }

int registerExitHook(ExitHook hook) {
  static int next = 0;
  HookRegistry& r = registry();
  std::lock_guard lock(r.mutex);
  r.hooks.emplace(++next, std::move(hook));
  return next;
}

void unregisterExitHook(int id) {
  HookRegistry& r = registry();
  std::unique_lock lock(r.mutex);
  r.hooks.erase(id);
  // A hook that runs now on another thread still uses what its owner is about
  // to destroy: the owner waits until it is done (never for its own thread).
  r.hookEnded.wait(lock, [&] {
    const auto it = r.running.find(id);
    return it == r.running.end() || it->second == std::this_thread::get_id();
  });
}

void runExitHooks() {
  HookRegistry& r = registry();
  for (;;) {
    ExitHook hook;
    int id = 0;
    {
      std::lock_guard lock(r.mutex);
      if (r.hooks.empty()) break;
      const auto newest = std::prev(r.hooks.end());
      id = newest->first;
      hook = std::move(newest->second);
      r.hooks.erase(newest);
      r.running.emplace(id, std::this_thread::get_id());
    }
    try {
      hook();
    } catch (...) {
      // A clean-up that fails keeps none of the others from running.
    }
    {
      std::lock_guard lock(r.mutex);
      r.running.erase(id);
    }
    r.hookEnded.notify_all();
  }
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
