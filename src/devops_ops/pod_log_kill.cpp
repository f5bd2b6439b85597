#include "devops_ops/pod_log_kill.h"

#include <memory>

#include "console/interrupt_watcher.h"
#include "console/shared_line.h"
#include "console/spinner.h"
#include "devops/grpc_client.h"
#include "devops_ops/pod_log_follow.h"

namespace vorla::devops_ops {

KillResult sendKill(std::chrono::milliseconds confirmWait) {
  // The deadline bounds the send and the wait for the close together; when it
  // passes, the library cancels the stream, so nothing is left waiting.
  std::unique_ptr<devops::PodLogStream> kill = devops::openPodLog(confirmWait);
  if (kill->stream->Write(killRequest())) kill->stream->WritesDone();
  const grpc::Status status = kill->stream->Finish();
  if (status.ok()) return {KillOutcome::Confirmed, ""};
  if (status.error_code() == grpc::StatusCode::DEADLINE_EXCEEDED) return {KillOutcome::Unconfirmed, ""};
  return {KillOutcome::Failed, devops::errorText(status)};
}

std::string killReport(const KillResult& result) {
  switch (result.outcome) {
    case KillOutcome::Confirmed:
      return "\n\nDeployment Log is killed by the user\n\n";
    case KillOutcome::Unconfirmed:
      return "\n\nThe kill of the Deployment Log could not be confirmed by the server\n\n";
    case KillOutcome::Failed:
      break;
  }
  return result.error + "\n";
}

void sendKillAndEnd(console::Spinner& spinner) {
  const KillResult result = sendKill(kKillConfirmWait);
  spinner.stop();
  {
    console::LineLock line;  // released before the exit hooks run
    if (result.outcome == KillOutcome::Failed && !line.atLineStart()) line.write("\n");
    line.write(killReport(result));
  }
  console::endProcessNow(1);
}

}  // namespace vorla::devops_ops
