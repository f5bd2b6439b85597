// The exit hooks: newest first, each once, and an owner that unregisters its
// hook while another thread runs it waits until the hook is done.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "console/process_exit.h"

namespace vorla {
namespace {

TEST(ExitHooks, RunNewestFirstAndOnlyOnce) {
  std::string order;
  const int first = registerExitHook([&] { order += "1"; });
  const int second = registerExitHook([&] { order += "2"; });
  runExitHooks();
  runExitHooks();
  EXPECT_EQ(order, "21");
  unregisterExitHook(first);  // already run: nothing to wait for
  unregisterExitHook(second);
}

TEST(ExitHooks, UnregisteringWaitsForTheHookThatAnotherThreadRuns) {
  std::promise<void> hookStarted, mayFinish;
  std::atomic<bool> hookDone{false};
  const int id = registerExitHook([&] {
    hookStarted.set_value();
    mayFinish.get_future().wait();
    hookDone = true;
  });
  std::thread ender([] { runExitHooks(); });
  hookStarted.get_future().wait();
  auto unregistered = std::async(std::launch::async, [&] {
    unregisterExitHook(id);
    return hookDone.load();  // what the owner sees once it may destroy its state
  });
  // Correct code never returns here; the wait only gives broken code the time to show.
  EXPECT_EQ(unregistered.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
      << "unregistered while the hook still ran";
  mayFinish.set_value();
  EXPECT_TRUE(unregistered.get());
  ender.join();
}

TEST(ExitHooks, AHookMayUnregisterItself) {
  int id = 0;
  bool ran = false;
  id = registerExitHook([&] {
    unregisterExitHook(id);  // the owner's destructor, run by the hook's own thread
    ran = true;
  });
  runExitHooks();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace vorla
