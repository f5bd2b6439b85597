#include "util/logga.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/process_info.h"
#include "platform/standard_output.h"
#include "util/log_line.h"

namespace vorla {
namespace {

std::mutex g_seamMutex;
LogSink g_sink;
LogClock g_clock;
// Whether a test has set a seam: without one, a line takes no lock of theirs.
std::atomic<bool> g_seamsSet{false};

// The process id, asked once: the system call costs more than the rest of a line.
long long processId() {
  static const long long pid = platform::processId();
  return pid;
}

logline::LocalTime now();
std::string droppedLine(unsigned long long dropped);

// The lines on their way to standard output: callers only queue them, one
// writer thread writes them. When the output does not take them the queue
// fills and further lines are dropped and counted; once it drains, a line
// says how many. When the output fails for good, logging stops.
class StdoutQueue {
 public:
  void push(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    if (failed_) return;
    if (queued_.size() + bytes.size() > kLimit) {
      ++dropped_;
      return;
    }
    if (!writer_) {
      writer_ = true;
      try {
        std::thread([this] { write(); }).detach();
      } catch (...) {
        writer_ = false;
        ++dropped_;
        return;
      }
    }
    queued_.append(bytes);
    if (idle_) {
      idle_ = false;  // one wake-up is enough until the writer waits again
      ready_.notify_one();
    }
  }

  bool flush(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return drained_.wait_for(lock, timeout, [&] { return failed_ || (queued_.empty() && dropped_ == 0 && !busy_); });
  }

 private:
  static constexpr size_t kLimit = 256 * 1024;
  static constexpr std::chrono::milliseconds kGather{2};

  void write() {
    std::string batch;  // swapped with the queue, so both keep their room
    std::unique_lock lock(mutex_);
    for (;;) {
      idle_ = true;
      ready_.wait(lock, [&] { return !queued_.empty(); });
      idle_ = false;
      // A moment for more lines to come, so that a busy server wakes this
      // thread and writes a few hundred times a second, not once a line.
      lock.unlock();
      std::this_thread::sleep_for(kGather);
      lock.lock();
      batch.swap(queued_);
      busy_ = true;
      lock.unlock();
      bool ok = platform::writeStandardOutput(batch);
      batch.clear();
      lock.lock();
      if (ok && queued_.empty() && dropped_ > 0) {
        const unsigned long long dropped = std::exchange(dropped_, 0);
        lock.unlock();
        ok = platform::writeStandardOutput(droppedLine(dropped));
        lock.lock();
      }
      busy_ = false;
      if (!ok) {
        failed_ = true;
        queued_.clear();
        queued_.shrink_to_fit();
        drained_.notify_all();
        return;
      }
      if (queued_.empty()) drained_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_, drained_;
  std::string queued_;  // whole lines
  unsigned long long dropped_ = 0;
  bool writer_ = false, idle_ = false, busy_ = false, failed_ = false;
};

// Never destroyed: the writer may still be blocked on the output when the process ends.
StdoutQueue& stdoutQueue() {
  static StdoutQueue* queue = new StdoutQueue;
  return *queue;
}

void emit(std::string_view bytes) {
  LogSink sink;
  if (g_seamsSet.load(std::memory_order_acquire)) {
    std::lock_guard lock(g_seamMutex);
    sink = g_sink;
  }
  if (sink) {
    sink(bytes);
  } else {
    stdoutQueue().push(bytes);
  }
}

logline::LocalTime now() {
  std::chrono::system_clock::time_point tp = std::chrono::system_clock::now();
  if (g_seamsSet.load(std::memory_order_acquire)) {
    std::lock_guard lock(g_seamMutex);
    if (g_clock) tp = g_clock();
  }
  // The zone look-up takes a process-wide lock: each thread makes it once a second.
  thread_local std::time_t lastSecond = -1;
  thread_local logline::LocalTime last{};
  const std::time_t second = std::chrono::system_clock::to_time_t(tp);
  if (second != lastSecond) {
    const platform::LocalClock c = platform::localClock(second);
    last = {c.fields.tm_year + 1900, c.fields.tm_mon + 1, c.fields.tm_mday, c.fields.tm_hour,
            c.fields.tm_min,         c.fields.tm_sec,     c.offsetSeconds};
    lastSecond = second;
  }
  return last;
}

// The message text; integers and floats are printed at once and leave it empty.
std::string messageText(const LogValue& value) {
  switch (value.kind()) {
    case LogValue::Kind::Text:
      return value.text();
    case LogValue::Kind::Integer:
      emit("Integer: " + std::to_string(value.integer()));
      return "";
    case LogValue::Kind::Float:
      emit("Float64: " + logline::floatText(value.floating()));
      return "";
    case LogValue::Kind::Other:
      break;
  }
  return value.other().dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
}

std::string droppedLine(unsigned long long dropped) {
  const std::source_location here = std::source_location::current();
  logline::Fields f;
  f.caller = std::string(here.file_name()) + ":" + std::to_string(here.line());
  f.level = "warning";
  f.msg = std::to_string(dropped) + " log lines dropped: standard output did not take them";
  f.pid = processId();
  f.time = now();
  return logline::format(f);
}

}  // namespace

bool flushLog(std::chrono::milliseconds timeout) { return stdoutQueue().flush(timeout); }

void Logga(const LogContext& ctx, std::string_view jsonLog, const LogValue& value,
           const std::vector<std::string>& levels, std::source_location caller) noexcept {
  try {
    std::string msg = messageText(value);
    if (jsonLog == "false") {
      emit(msg + "\n");
      return;
    }
    const std::optional<std::string> level = logline::levelFor(levels);
    if (!level) return;
    logline::Fields f;
    if (auto it = ctx.values.find("JobID"); it != ctx.values.end()) f.jobId = it->second;
    if (caller.line() != 0) f.caller = std::string(caller.file_name()) + ":" + std::to_string(caller.line());
    f.level = *level;
    f.msg = std::move(msg);
    f.pid = processId();
    f.time = now();
    emit(logline::format(f));
  } catch (...) {
    // A log line that cannot be built is dropped; the caller goes on.
  }
}

void setLogSink(LogSink sink) {
  std::lock_guard lock(g_seamMutex);
  g_sink = std::move(sink);
  g_seamsSet.store(g_sink || g_clock, std::memory_order_release);
}

void setLogClock(LogClock clock) {
  std::lock_guard lock(g_seamMutex);
  g_clock = std::move(clock);
  g_seamsSet.store(g_sink || g_clock, std::memory_order_release);
}

}  // namespace vorla
