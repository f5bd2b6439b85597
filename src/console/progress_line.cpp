#include "console/progress_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "console/escape_codes.h"
#include "console/io.h"
#include "console/shared_line.h"

namespace vorla::console {

std::chrono::steady_clock::time_point steadyNow() { return std::chrono::steady_clock::now(); }

std::string byteCount(std::uint64_t bytes) {
  static const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) return std::to_string(bytes) + " B";
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  // 1023.95 MiB would print as "1024.0 MiB": moved up once it rounds to 1024.
  while (value >= 1023.95 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

std::string durationText(std::uint64_t seconds) {
  if (seconds < 60) return std::to_string(seconds) + " s";
  if (seconds < 3600) return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
  return std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) + " min";
}

namespace {

// Beyond a hundred hours a time left tells nothing (a peer that announces far
// more than it sends), so none is shown.
constexpr double kLongestTimeLeft = 100.0 * 3600;
// The largest rate shown (2^63): a double beyond 2^64 has no integer to convert to.
constexpr double kFastestRate = 9223372036854775808.0;

std::string rateText(double bytesPerSecond) {
  return byteCount(static_cast<std::uint64_t>(std::min(bytesPerSecond, kFastestRate))) + "/s";
}

}  // namespace

std::string renderTransfer(const TransferState& s) {
  std::string text = byteCount(s.done);
  const bool totalKnown = s.total && *s.total >= s.done;
  if (totalKnown) text += " of " + byteCount(*s.total);
  if (s.bytesPerSecond <= 0) return text;
  text += ", " + rateText(s.bytesPerSecond);
  if (totalKnown) {
    // In floating point: the bytes left over a slow rate pass any integer.
    const double left = std::ceil(static_cast<double>(*s.total - s.done) / s.bytesPerSecond);
    if (left <= kLongestTimeLeft) text += ", " + durationText(static_cast<std::uint64_t>(left)) + " left";
  }
  return text;
}

std::string fittedProgress(const std::string& text, size_t columns) {
  if (columns == 0) return text;
  // The last column stays free: a frame that reached it would wrap, and only its last row be erased.
  std::string fitted = text;
  while (fitted.size() >= columns) {
    const size_t lastPart = fitted.rfind(", ");
    if (lastPart == std::string::npos) return "";
    fitted.resize(lastPart);
  }
  return fitted;
}

std::string renderObjects(std::uint64_t received, std::uint64_t total, const TransferState& bytes) {
  std::string text = "Receiving objects: " + std::to_string(received) + " of " + std::to_string(total) + ", " +
                     byteCount(bytes.done);
  if (bytes.bytesPerSecond > 0) text += ", " + rateText(bytes.bytesPerSecond);
  return text;
}

std::string renderDeltas(std::uint64_t resolved, std::uint64_t total) {
  return "Resolving deltas: " + std::to_string(resolved) + " of " + std::to_string(total);
}

Throttle::Throttle(SteadyClock clock, std::chrono::milliseconds interval)
    : clock_(std::move(clock)), interval_(interval) {}

bool Throttle::due() {
  const auto now = clock_();
  if (last_ && now - *last_ < interval_) return false;
  last_ = now;
  return true;
}

ProgressLine::ProgressLine(SteadyClock clock)
    : clock_(clock),
      forPerson_(io::outputIsTerminal() && escapeCodesOn()),
      throttle_(clock),
      erasedOnExit_([this] {
        if (!forPerson_) return;
        LineLock line;
        ended_ = true;
        line.eraseFrame();
      }) {}

ProgressLine::~ProgressLine() { erase(); }

TransferState ProgressLine::stateFor(std::uint64_t done) {
  const auto now = clock_();
  if (!start_) start_ = now;
  const double seconds = std::chrono::duration<double>(now - *start_).count();
  TransferState state;
  state.done = done;
  if (seconds > 0) state.bytesPerSecond = static_cast<double>(done) / seconds;
  return state;
}

void ProgressLine::bytes(std::uint64_t done, std::optional<std::uint64_t> total) {
  if (!forPerson_) return;
  TransferState state = stateFor(done);
  state.total = total;
  if (throttle_.due()) draw(renderTransfer(state));
}

void ProgressLine::objects(std::uint64_t received, std::uint64_t total, std::uint64_t bytes) {
  if (!forPerson_) return;
  const TransferState state = stateFor(bytes);
  if (throttle_.due()) draw(renderObjects(received, total, state));
}

void ProgressLine::deltas(std::uint64_t resolved, std::uint64_t total) {
  if (forPerson_ && throttle_.due()) draw(renderDeltas(resolved, total));
}

void ProgressLine::draw(const std::string& text) {
  const std::string fitted = fittedProgress(text, io::terminalColumns());
  LineLock line;
  if (ended_) return;
  // Too narrow a window for even the shortest form: the last one drawn goes too.
  if (fitted.empty()) line.eraseFrame();
  else line.drawFrame(fitted);
}

void ProgressLine::erase() {
  if (forPerson_) LineLock().eraseFrame();
}

}  // namespace vorla::console
