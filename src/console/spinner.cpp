#include "console/spinner.h"

#include <mutex>

#include "console/ansi.h"
#include "console/escape_codes.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "console/shared_line.h"

namespace vorla::console {

struct Spinner::State {
  std::mutex mutex;
  bool running = false;
  int hookId = 0;
  std::shared_ptr<TickSource> ticks;
};

namespace {

// Draws only while the cursor stands at the start of a line, so that a
// partial line of text (a log piece, a " + ") is never wiped.
void drawFrame(const std::string& frame) {
  LineLock().drawFrame(std::string("Waiting: ") + ansi::greenBold() + frame + ansi::reset());
}

// Ends the animation and erases its line; only the first caller does.
void stopState(const std::shared_ptr<Spinner::State>& state) {
  int hookId = 0;
  {
    std::lock_guard lock(state->mutex);
    if (!state->running) return;
    state->running = false;
    hookId = state->hookId;
    state->hookId = 0;
  }
  // Stopped without the state's lock: a frame that standard output refuses
  // runs the exit hooks from within a tick, and the hook that stops this
  // spinner takes the lock.
  state->ticks->stop();
  unregisterExitHook(hookId);
  LineLock line;
  line.eraseFrame();
  line.control(ansi::showCursor());
}

}  // namespace

const std::vector<std::string>& spinnerFrames() {
  static const std::vector<std::string> frames = {
      "[                    ]", "[=>                  ]", "[===>                ]",
      "[=====>              ]", "[======>             ]", "[========>           ]",
      "[==========>         ]", "[============>       ]", "[==============>     ]",
      "[================>   ]", "[==================> ]", "[===================>]"};
  return frames;
}

Spinner::Spinner() : Spinner(std::make_shared<TimerTicks>()) {}

Spinner::Spinner(std::shared_ptr<TickSource> ticks) : state_(std::make_shared<State>()) {
  state_->ticks = std::move(ticks);
}

Spinner::~Spinner() { stop(); }

void Spinner::start() {
  // Animates only for a person: on a terminal, with escape codes on.
  if (!io::outputIsTerminal() || !escapeCodesOn()) return;
  std::lock_guard lock(state_->mutex);
  if (state_->running) return;
  state_->running = true;
  LineLock().control(ansi::hideCursor());
  std::weak_ptr<State> weak = state_;
  state_->hookId = registerExitHook([weak] {
    if (auto state = weak.lock()) stopState(state);
  });
  // Each start begins at the first frame.
  state_->ticks->start([index = size_t{0}]() mutable {
    const auto& frames = spinnerFrames();
    drawFrame(frames[index]);
    index = (index + 1) % frames.size();
  });
}

void Spinner::stop() { stopState(state_); }

}  // namespace vorla::console
