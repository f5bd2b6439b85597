/*
 * Guards the console line with one process-wide mutex and remembers what stands on it for the
 * current output stream. A LineLock holds that mutex for its lifetime, so a thread must not create
 * a second one while it holds the first.
 */
#include "console/shared_line.h"

#include <ostream>

#include "console/ansi.h"
#include "console/io.h"
#include "console/process_exit.h"

namespace vorla::console {
namespace {

struct LineState {
  std::mutex mutex;
  const std::ostream* stream = nullptr;  // the output the state below is about
  bool atLineStart = true;
  bool frameShown = false;
};

LineState& state() {
  static LineState s;
  return s;
}

// A redirected output (a test's capture) starts on a fresh line.
LineState& current() {
  LineState& s = state();
  if (s.stream != &io::out()) {
    s.stream = &io::out();
    s.atLineStart = true;
    s.frameShown = false;
  }
  return s;
}

}  // namespace

LineLock::LineLock() : lock_(state().mutex) {}

void LineLock::endIfRefused(bool mayWait) {
  if (io::out()) return;
  lock_.unlock();
  endOnClosedOutput(mayWait);
  // Another thread ends the process, or this one's exit hooks are writing.
  lock_.lock();
}

void LineLock::write(std::string_view text) {
  // back() below needs at least one byte.
  if (text.empty()) return;
  LineState& s = current();
  std::ostream& out = io::out();
  if (s.frameShown) out << ansi::eraseLine();
  s.frameShown = false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  s.atLineStart = text.back() == '\n';
  endIfRefused();
}

void LineLock::control(std::string_view sequence) {
  current();
  io::out() << sequence << std::flush;
  endIfRefused();
}

bool LineLock::atLineStart() const { return current().atLineStart; }

bool LineLock::drawFrame(std::string_view frame) {
  LineState& s = current();
  if (!s.atLineStart) return false;
  io::out() << ansi::eraseLine() << frame << std::flush;
  // atLineStart stays true with a frame shown, as it tells of text only; that lets the next frame
  // replace this one.
  s.frameShown = true;
  endIfRefused(false);
  return true;
}

void LineLock::eraseFrame() {
  LineState& s = current();
  if (!s.frameShown) return;
  io::out() << ansi::eraseLine() << std::flush;
  // Cleared before endIfRefused(), whose exit hooks may call eraseFrame() again through a lock of
  // their own.
  s.frameShown = false;
  endIfRefused();
}

void writeShared(std::string_view text) { LineLock().write(text); }

}  // namespace vorla::console
