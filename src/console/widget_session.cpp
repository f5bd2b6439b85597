#include "console/widget_session.h"

#include "console/ansi.h"
#include "console/io.h"
#include "console/process_exit.h"

namespace vorla::console {
namespace {

void showCursor() { io::out() << ansi::showCursor() << std::flush; }

}  // namespace

WidgetSession::WidgetSession(bool hideCursor) {
  if (io::keys().isTerminal()) raw_.emplace();
  if (hideCursor && io::outputIsTerminal()) {
    io::out() << ansi::hideCursor() << std::flush;
    cursorHook_ = registerExitHook(showCursor);
  }
}

WidgetSession::~WidgetSession() {
  if (cursorHook_ == 0) return;
  unregisterExitHook(cursorHook_);
  showCursor();
}

}  // namespace vorla::console
