#pragma once
// The waiting spinner: "Waiting: " and a twelve-frame bar in green bold, redrawn
// in place at every tick of its source (by default a background thread ticking
// every 100 ms, see spinner_ticks.h). It animates only when standard
// output is a terminal; otherwise it prints nothing at all. A frame is drawn
// only at the start of a line (see shared_line.h). stop() erases the
// animated line. An exit hook stops it on exitProcess and on Ctrl-C.
#include <memory>
#include <string>
#include <vector>

#include "console/spinner_ticks.h"

namespace vorla::console {

// The frames, in the order they are shown.
const std::vector<std::string>& spinnerFrames();

class Spinner {
 public:
  Spinner();
  explicit Spinner(std::shared_ptr<TickSource> ticks);
  ~Spinner();  // stops it
  Spinner(const Spinner&) = delete;
  Spinner& operator=(const Spinner&) = delete;

  void start();
  void stop();  // removes the animated line; idempotent

  // Shared with the exit hook, so that a stop from
  // the Ctrl-C watcher stays safe while the owner goes away (opaque).
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vorla::console
