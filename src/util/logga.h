#pragma once
// Logga: the JSON log line of the download server. One call writes one line
// with the members JobID, caller, level, msg, pid and time, in that order, to
// standard output; with the mode "false" it writes the bare message instead.
// Logging never throws and never waits for the output: lines go through a
// bounded queue to one writer thread, and those the output cannot take in
// time are dropped and counted (a line then says how many).
#include <chrono>
#include <concepts>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace vorla {

// What a call carries along; only "JobID" is read.
struct LogContext {
  std::map<std::string, std::string> values;
};

// The message: a text, an integer, a float or any other JSON value.
class LogValue {
 public:
  enum class Kind { Text, Integer, Float, Other };
  LogValue(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}
  LogValue(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
  LogValue(std::string_view text) : kind_(Kind::Text), text_(text) {}
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  LogValue(I value) : kind_(Kind::Integer), integer_(static_cast<long long>(value)) {}
  LogValue(double value) : kind_(Kind::Float), float_(value) {}
  LogValue(nlohmann::json value) : kind_(Kind::Other), other_(std::move(value)) {}

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  long long integer() const { return integer_; }
  double floating() const { return float_; }
  const nlohmann::json& other() const { return other_; }

 private:
  Kind kind_;
  std::string text_;
  long long integer_ = 0;
  double float_ = 0;
  nlohmann::json other_;
};

void Logga(const LogContext& ctx, std::string_view jsonLog, const LogValue& value,
           const std::vector<std::string>& levels = {},
           std::source_location caller = std::source_location::current()) noexcept;

// Waits until the queued lines are written (or the output has failed); false
// when the output still holds them back after the time-out.
bool flushLog(std::chrono::milliseconds timeout);

// Seams for tests. Where the lines go (standard output by default; each call
// is one whole line) and the clock their "time" is read from.
using LogSink = std::function<void(std::string_view)>;
void setLogSink(LogSink sink);  // nullptr restores standard output
using LogClock = std::function<std::chrono::system_clock::time_point()>;
void setLogClock(LogClock clock);  // nullptr restores the system clock

}  // namespace vorla
