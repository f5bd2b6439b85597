#include "devops_ops/pod_log_follow.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "console/interrupt_watcher.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "console/shared_line.h"
#include "console/spinner.h"
#include "devops/grpc_client.h"
#include "devops_ops/pod_log_kill.h"
#include "util/terminal_text_filter.h"

namespace vorla::devops_ops {
namespace {

// Who decides how the command ends: the reader at the stream's end, or the
// signal. The reader looks at it under the console's LineLock before each
// piece, so nothing after the piece in flight is written once a signal came;
// the signal side never waits for the console (a write may be stuck).
enum class Phase { Streaming, Killing, Ended };

class PodLogFollower {
 public:
  void run(const pb::podLogStreamRequest& request);

 private:
  void onSignal();
  // Called by the reader when the stream is over; false when a signal came
  // first and the kill decides the outcome.
  bool claimEnd();
  [[noreturn]] void parkUntilKilled();

  std::atomic<Phase> phase_{Phase::Streaming};
  console::Spinner spinner_;
};

void writeOnOwnLine(const std::string& text) {
  console::LineLock line;
  if (!line.atLineStart()) line.write("\n");
  line.write(text + "\n");
}

void PodLogFollower::run(const pb::podLogStreamRequest& request) {
  std::shared_ptr<devops::PodLogStream> log = devops::openPodLog();
  // However the process ends from here on (a kill, a refused write), the
  // server stops sending this log.
  ScopedExitHook cancel([log] { log->context.TryCancel(); });
  console::SignalOwnership signals([this] { onSignal(); });
  if (!log->stream->Write(request)) {
    const grpc::Status status = log->stream->Finish();
    if (!claimEnd()) parkUntilKilled();
    writeOnOwnLine(devops::errorText(status));
    exitProcess(1);
  }
  spinner_.start();
  // On a terminal the log's own control sequences but its colours are
  // dropped; into a pipe or a file its bytes stay as the server sent them.
  // Each piece is written as it comes, a line without a line feed included.
  const bool terminal = io::outputIsTerminal();
  util::TerminalTextFilter shown;
  pb::podLogStreamResponse piece;
  while (log->stream->Read(&piece)) {
    console::LineLock line;
    if (phase_ == Phase::Streaming) line.write(terminal ? shown.feed(piece.log()) : piece.log());
  }
  const grpc::Status status = log->stream->Finish();
  if (!claimEnd()) parkUntilKilled();
  spinner_.stop();
  if (!status.ok()) {
    writeOnOwnLine(devops::errorText(status));
    exitProcess(1);
  }
  console::writeShared("\nStream ended.\n");
}

bool PodLogFollower::claimEnd() {
  Phase expected = Phase::Streaming;
  return phase_.compare_exchange_strong(expected, Phase::Ended);
}

void PodLogFollower::parkUntilKilled() {
  // The kill ends the process; a stream that the server closed because of it
  // must not add an outcome of its own.
  std::mutex mutex;
  std::condition_variable never;
  std::unique_lock lock(mutex);
  for (;;) never.wait(lock);
}

void PodLogFollower::onSignal() {
  Phase before = Phase::Streaming;
  phase_.compare_exchange_strong(before, Phase::Killing);
  // The stream is over and the process ends on its own.
  if (before == Phase::Ended) return;
  // A second signal while the kill is on its way.
  if (before == Phase::Killing) console::endProcessNow(1);
  // The watcher thread must stay free to take a second signal.
  std::thread([this] { sendKillAndEnd(spinner_); }).detach();
}

}  // namespace

pb::podLogStreamRequest killRequest() {
  pb::podLogStreamRequest request;
  request.set_kill("kill");
  return request;
}

void followPodLog(const pb::podLogStreamRequest& request) { PodLogFollower().run(request); }

}  // namespace vorla::devops_ops
