#include "console/process_exit.h"

#include <map>
#include <mutex>

#include "console/io.h"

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

}  // namespace vorla
