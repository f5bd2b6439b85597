#include "console/widget_session.h"

#include "console/ansi.h"
#include "console/io.h"
#include "console/process_exit.h"

namespace vorla::console {
namespace {

void showCursor() { io::out() << ansi::showCursor() << std::flush; }

}  // namespace

WidgetSession::WidgetSession(bool hideCursor) {
  if (io::keys().isTerminal()) {
    raw_.emplace();
    if (raw_->active()) rawHook_ = registerExitHook(platform::leaveRawMode);
  }
  if (hideCursor && io::outputIsTerminal()) {
    io::out() << ansi::hideCursor() << std::flush;
    cursorHook_ = registerExitHook(showCursor);
  }
}

// The cursor is shown before raw mode ends (raw_ goes after this body), in the
// order the hooks would run: newest first.
WidgetSession::~WidgetSession() {
  if (cursorHook_ != 0) {
    unregisterExitHook(cursorHook_);
    showCursor();
  }
  if (rawHook_ != 0) unregisterExitHook(rawHook_);
}

}  // namespace vorla::console
