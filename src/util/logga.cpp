#include "util/logga.h"

#include <mutex>

#include "platform/process_info.h"
#include "util/log_line.h"

namespace vorla {
namespace {

std::mutex g_seamMutex;
LogSink g_sink;
LogaClock g_clock;

void emit(std::string_view bytes) {
  LogSink sink;
  {
    std::lock_guard lock(g_seamMutex);
    sink = g_sink;
  }
  if (sink) {
    sink(bytes);
  } else {
    platform::writeStdoutWhole(bytes);
  }
}

logline::LocalTime now() {
  std::chrono::system_clock::time_point tp;
  {
    std::lock_guard lock(g_seamMutex);
    tp = g_clock ? g_clock() : std::chrono::system_clock::now();
  }
  const platform::LocalClock c = platform::localClock(std::chrono::system_clock::to_time_t(tp));
  return {c.fields.tm_year + 1900, c.fields.tm_mon + 1, c.fields.tm_mday, c.fields.tm_hour,
          c.fields.tm_min,         c.fields.tm_sec,     c.offsetSeconds};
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

}  // namespace

void Logga(const LogContext& ctx, std::string_view jsonLog, const LogValue& value,
           const std::vector<std::string>& levels, std::source_location caller) noexcept {
  try {
    const std::string msg = messageText(value);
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
    f.msg = msg;
    f.pid = platform::processId();
    f.time = now();
    emit(logline::format(f));
  } catch (...) {
    // A log line that cannot be built is dropped; the caller goes on.
  }
}

void setLogSink(LogSink sink) {
  std::lock_guard lock(g_seamMutex);
  g_sink = std::move(sink);
}

void setLogaClock(LogaClock clock) {
  std::lock_guard lock(g_seamMutex);
  g_clock = std::move(clock);
}

}  // namespace vorla
