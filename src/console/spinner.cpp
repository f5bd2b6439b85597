#include "console/spinner.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "console/ansi.h"
#include "console/escape_codes.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "console/shared_line.h"

namespace vorla::console {

struct Spinner::State {
  std::mutex mutex;
  std::condition_variable wake;
  bool running = false;
  std::thread thread;
  int hookId = 0;
};

namespace {

constexpr auto kInterval = std::chrono::milliseconds(100);

// Draws only while the cursor stands at the start of a line, so that a
// partial line of text (a log piece, a " + ") is never wiped.
void drawFrame(const std::string& frame) {
  LineLock().drawFrame(std::string("Waiting: ") + ansi::greenBold() + frame + ansi::reset());
}

void animate(const std::shared_ptr<Spinner::State>& state) {
  const auto& frames = spinnerFrames();
  size_t index = 0;
  std::unique_lock lock(state->mutex);
  while (state->running) {
    // Drawn without the state's lock: a frame that standard output refuses
    // ends the process from this thread, and the exit hook that stops this
    // spinner takes the lock.
    lock.unlock();
    drawFrame(frames[index]);
    lock.lock();
    index = (index + 1) % frames.size();
    state->wake.wait_for(lock, kInterval, [&] { return !state->running; });
  }
}

// Ends the animation and erases its line; only the caller that takes the
// thread joins it.
void stopState(const std::shared_ptr<Spinner::State>& state) {
  std::thread thread;
  int hookId = 0;
  {
    std::lock_guard lock(state->mutex);
    if (!state->running) return;
    state->running = false;
    thread = std::move(state->thread);
    hookId = state->hookId;
    state->hookId = 0;
  }
  state->wake.notify_all();
  // The animation thread itself runs the hooks when its frame was refused.
  if (thread.get_id() == std::this_thread::get_id()) thread.detach();
  else if (thread.joinable()) thread.join();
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

Spinner::Spinner() : state_(std::make_shared<State>()) {}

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
  state_->thread = std::thread([state = state_] { animate(state); });
}

void Spinner::stop() { stopState(state_); }

}  // namespace vorla::console
