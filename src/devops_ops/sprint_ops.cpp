#include "devops_ops/sprint_ops.h"

#include <memory>

#include "choosers/answered.h"
#include "choosers/lookup_failure.h"
#include "console/io.h"
#include "console/log.h"
#include "console/process_exit.h"
#include "console/shared_line.h"
#include "console/spinner.h"
#include "devops/grpc_client.h"
#include "devops_ops/block_protocol.h"
#include "util/terminal_text_filter.h"

namespace vorla::devops_ops {
namespace {

pb::getSprintOpsStartRequest sprintOpsRequest(const LoginRes& session) {
  pb::getSprintOpsStartRequest request;
  request.set_team(session.Team);
  request.set_operation("startMs");
  request.set_token(session.Token);
  request.set_gruppo(session.Gruppo);
  request.set_email(session.Email);
  request.set_tenant(choosers::firstTenant(session));
  request.set_telegramkey(session.TelegramKey);
  request.set_telegramid(session.TelegramID);
  request.set_apihostgit(session.ApiHostGit);
  request.set_urlgit(session.UrlGit);
  request.set_usergit(session.UserGit);
  request.set_tokengit(session.TokenGit);
  request.set_projectgit(session.ProjectGit);
  return request;
}

}  // namespace

bool streamNeverOpened(const grpc::Status& status, bool anyReply) {
  if (status.ok() || anyReply) return false;
  return GrpcClientInst.GrpcClient->GetState(false) != GRPC_CHANNEL_READY;
}

}  // namespace vorla::devops_ops

namespace vorla {

void SprintOps(LoginRes loginres, bool /*verbose*/, choosers::Answers* answers) {
  using namespace devops_ops;
  console::writeShared("\nYou ar going to generate the new Sprint Branch\n");
  // The job is started, not queued, and its one question is this one: no line
  // to run it again.
  choosers::answeredConfirmOrBye(answers, choosers::answer::kYes, "Are you sure to proceed");
  const pb::getSprintOpsStartRequest request = sprintOpsRequest(loginres);

  // Shared with the exit hook, which stops the job's log however the process ends.
  auto context = std::make_shared<grpc::ClientContext>();
  ScopedExitHook cancel([context] { context->TryCancel(); });
  auto stub = GrpcClientInst.streamService();
  auto reader = stub->SprintOpsStart(context.get(), request);
  console::Spinner spinner;
  BlockState blocks;
  bool anyReply = false;
  // On a terminal the job's control sequences but its colours are dropped;
  // into a pipe or a file its bytes stay as the server sent them.
  const bool terminal = io::outputIsTerminal();
  util::TerminalTextFilter filter;
  pb::getSprintOpsStartReply reply;
  for (;;) {
    spinner.start();
    if (!reader->Read(&reply)) break;
    anyReply = true;
    const std::string block = feedLogLine(blocks, reply.log());
    const std::string shown = terminal ? filter.feed(block) : block;
    if (!shown.empty()) {
      spinner.stop();
      console::writeShared(shown);
    }
  }
  const grpc::Status status = reader->Finish();
  spinner.stop();
  if (streamNeverOpened(status, anyReply)) choosers::endOnCallFailure(status);
  if (!status.ok()) {
    console::logLine("error receiving streaming message: " + devops::errorText(status));
    exitProcess(1);
  }
  // The blocks' content never changes the outcome.
  console::writeShared("\nAll tasks completed.\n");
}

}  // namespace vorla
