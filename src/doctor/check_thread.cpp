#include "doctor/check_thread.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vorla::doctor {
namespace {

// The checks whose threads run, and a signal when one ends.
struct Running {
  std::mutex mutex;
  std::condition_variable ended;
  size_t count = 0;
};

Running& running() {
  static Running* r = new Running;  // never destroyed: a late check may end after main
  return *r;
}

}  // namespace

struct CheckThread::Shared {
  explicit Shared(std::string waitingFor) : note(std::move(waitingFor)) {}
  WaitNote note;
  std::promise<Findings> done;
};

CheckThread::CheckThread(std::string name, std::string waitingFor, Check check)
    : name_(std::move(name)), shared_(std::make_shared<Shared>(std::move(waitingFor))) {
  findings_ = shared_->done.get_future();
  Running& r = running();
  {
    std::lock_guard lock(r.mutex);
    ++r.count;
  }
  // Everything the thread uses it owns, so that it may outlive this object.
  std::thread([shared = shared_, check = std::move(check)] {
    try {
      shared->done.set_value(check(shared->note));
    } catch (...) {
      shared->done.set_exception(std::current_exception());
    }
    Running& all = running();
    {
      std::lock_guard lock(all.mutex);
      --all.count;
    }
    all.ended.notify_all();
  }).detach();
}

Findings CheckThread::result(CheckClock::time_point deadline, std::chrono::milliseconds budget) {
  if (findings_.wait_until(deadline) == std::future_status::ready) return findings_.get();
  const auto seconds = (budget.count() + 999) / 1000;
  return {fail(name_ + ": no result within " + std::to_string(seconds) + " s, still waiting for " +
                   shared_->note.get(),
               "")};
}

bool waitUntilChecksEnd(std::chrono::milliseconds timeout) {
  Running& r = running();
  std::unique_lock lock(r.mutex);
  return r.ended.wait_for(lock, timeout, [&] { return r.count == 0; });
}

}  // namespace vorla::doctor
