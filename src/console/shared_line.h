#pragma once
// The console line shared by the main flow and the spinner thread. Every write
// made while a spinner may run goes through a LineLock: one lock for both, so
// a frame never lands inside a line of text. The lock knows whether the cursor
// stands at the start of a line and whether a spinner frame sits on it.
// A write that standard output does not take (a pipe whose reader has gone,
// any other failure) ends the process quietly: see endOnClosedOutput.
#include <mutex>
#include <string_view>

namespace vorla::console {

class LineLock {
 public:
  LineLock();
  LineLock(const LineLock&) = delete;
  LineLock& operator=(const LineLock&) = delete;

  // Removes a spinner frame, writes the bytes unchanged and flushes them.
  void write(std::string_view text);
  // An escape sequence that does not move the cursor (show or hide it).
  void control(std::string_view sequence);
  // Whether the last byte written was a line end (or nothing was written).
  bool atLineStart() const;

  // For the spinner: draws its frame in place of the previous one, only while
  // the cursor stands at the start of a line; false when it did not draw.
  bool drawFrame(std::string_view frame);
  // For the spinner: erases its own frame, if one is shown.
  void eraseFrame();

 private:
  // Ends the process when the last write failed; the lock is given back
  // first, since the exit hooks write through it too.
  void endIfRefused(bool mayWait = true);

  std::unique_lock<std::mutex> lock_;
};

// One locked write.
void writeShared(std::string_view text);

}  // namespace vorla::console
