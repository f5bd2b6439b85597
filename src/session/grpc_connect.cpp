#include "console/io.h"
#include "console/process_exit.h"
#include "console/sanitize.h"
#include "devops/grpc_client.h"
#include "session/dial_target.h"
#include "session/environment.h"

namespace vorla {

void grpcConnect(bool canary) {
  std::string target = getUrlDial(canary);
  const std::string shown = console::escapedControls(target);
  io::out() << "\nConnecting to " << shown << "\n";
  // Only a host and port are dialled: never a local socket ("unix:") or a
  // text with blanks or line breaks for the name resolver. An empty target
  // (Env dev without Host) fails at the first call.
  std::optional<std::string> problem;
  if (!target.empty()) problem = dialTargetProblem(target);
  auto channel = problem ? nullptr : devops::openChannel(target);
  if (!channel) {
    io::out() << "Error: can't connect to " << shown << " "
              << problem.value_or("the channel could not be created") << "\n";
    exitProcess(1);
  }
  GrpcClientInst.GrpcClient = std::move(channel);
}

}  // namespace vorla
