#pragma once
// A transfer's progress on the shared console line: "12.3 MiB of 80.0 MiB,
// 4.1 MiB/s, 16 s left", redrawn in place at most ten times a second and
// erased when the transfer ends. It is drawn only for a person (standard
// output a terminal, escape codes on); otherwise nothing is written at all, so
// the lines printed around a transfer stay exactly as they are. The texts are
// built by pure functions; the clock is a seam.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/process_exit.h"

namespace vorla::console {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
std::chrono::steady_clock::time_point steadyNow();

// 1024-based, one decimal from KiB on: "0 B", "1023 B", "1.0 KiB", "12.3 MiB".
std::string byteCount(std::uint64_t bytes);
// Whole seconds, the two largest units: "16 s", "2 min 5 s", "1 h 3 min".
std::string durationText(std::uint64_t seconds);

struct TransferState {
  std::uint64_t done = 0;               // bytes so far
  std::optional<std::uint64_t> total;   // when the peer said
  double bytesPerSecond = 0;            // 0 while not known
};

// "12.3 MiB of 80.0 MiB, 4.1 MiB/s, 16 s left". What is not known is left out:
// no total gives "12.3 MiB, 4.1 MiB/s"; no rate gives "12.3 MiB of 80.0 MiB".
// A time left beyond a hundred hours is not shown.
std::string renderTransfer(const TransferState& state);
// The longest form of a progress text narrower than the window: the whole
// text, or the text cut before its last ", " parts ("12.3 MiB of 80.0 MiB");
// "" when even its first part does not fit. A width of 0 (unknown) takes the
// whole text.
std::string fittedProgress(const std::string& text, size_t columns);
// "Receiving objects: 450 of 1000, 1.2 MiB, 500.0 KiB/s" (no rate while unknown).
std::string renderObjects(std::uint64_t received, std::uint64_t total, const TransferState& bytes);
// "Resolving deltas: 30 of 100".
std::string renderDeltas(std::uint64_t resolved, std::uint64_t total);

// Lets an update through at most once per interval; the first one always.
class Throttle {
 public:
  explicit Throttle(SteadyClock clock, std::chrono::milliseconds interval = std::chrono::milliseconds(100));
  // True when a drawing is due now; the interval then starts again.
  bool due();

 private:
  SteadyClock clock_;
  std::chrono::milliseconds interval_;
  std::optional<std::chrono::steady_clock::time_point> last_;
};

// The line itself. The rate is the average since the first update. The exit
// hooks (Ctrl-C, exitProcess) erase it, and it is not drawn again after them.
class ProgressLine {
 public:
  explicit ProgressLine(SteadyClock clock = steadyNow);
  ~ProgressLine();  // erases the line
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void bytes(std::uint64_t done, std::optional<std::uint64_t> total);
  void objects(std::uint64_t received, std::uint64_t total, std::uint64_t bytes);
  void deltas(std::uint64_t resolved, std::uint64_t total);
  // Removes the line, if one is shown; idempotent.
  void erase();

 private:
  TransferState stateFor(std::uint64_t done);
  void draw(const std::string& text);

  SteadyClock clock_;
  bool forPerson_;
  Throttle throttle_;
  std::optional<std::chrono::steady_clock::time_point> start_;
  std::atomic<bool> ended_{false};  // read and written under the line's lock
  ScopedExitHook erasedOnExit_;
};

}  // namespace vorla::console
