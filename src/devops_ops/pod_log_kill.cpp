#include "devops_ops/pod_log_kill.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "console/interrupt_watcher.h"
#include "console/shared_line.h"
#include "console/spinner.h"
#include "devops/grpc_client.h"
#include "devops_ops/pod_log_follow.h"

namespace vorla::devops_ops {
namespace {

constexpr auto kCloseWait = std::chrono::seconds(2);

struct CloseWait {
  std::mutex mutex;
  std::condition_variable closed;
  bool done = false;
};

// Waits until the server has closed the kill stream, or the time is up. The
// waiting thread may outlive this call: the process ends right after it.
void awaitServerClose(std::shared_ptr<devops::PodLogStream> kill) {
  auto wait = std::make_shared<CloseWait>();
  std::thread([kill, wait] {
    kill->stream->Finish();
    std::lock_guard lock(wait->mutex);
    wait->done = true;
    wait->closed.notify_all();
  }).detach();
  std::unique_lock lock(wait->mutex);
  wait->closed.wait_for(lock, kCloseWait, [&] { return wait->done; });
}

}  // namespace

void sendKillAndEnd(console::Spinner& spinner) {
  std::shared_ptr<devops::PodLogStream> kill = devops::openPodLog();
  if (!kill->stream->Write(killRequest())) {
    const grpc::Status status = kill->stream->Finish();
    spinner.stop();
    console::LineLock line;  // released before the exit hooks run
    if (!line.atLineStart()) line.write("\n");
    line.write(devops::errorText(status) + "\n");
  } else {
    kill->stream->WritesDone();
    awaitServerClose(kill);
    spinner.stop();
    console::writeShared("\n\nDeployment Log is killed by the user\n\n");
  }
  console::endProcessNow(1);
}

}  // namespace vorla::devops_ops
