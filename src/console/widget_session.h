#pragma once
// What every terminal widget holds while it reads keys: raw mode when the keys
// come from a terminal, and (for the list) a hidden cursor. Exit hooks restore
// both on every way out, also when the Ctrl-C watcher ends the process.
#include <optional>

#include "platform/terminal.h"

namespace vorla::console {

class WidgetSession {
 public:
  explicit WidgetSession(bool hideCursor);
  ~WidgetSession();
  WidgetSession(const WidgetSession&) = delete;
  WidgetSession& operator=(const WidgetSession&) = delete;

 private:
  std::optional<platform::RawModeGuard> raw_;
  int rawHook_ = 0;
  int cursorHook_ = 0;
};

}  // namespace vorla::console
