#include "console/io.h"
#include "console/process_exit.h"
#include "devops/grpc_client.h"
#include "session/environment.h"

namespace vorla {

void grpcConnect(bool canary) {
  std::string target = getUrlDial(canary);
  io::out() << "\nConnecting to " << target << "\n";
  auto channel = devops::openChannel(target);
  if (!channel) {
    io::out() << "Error: can't connect to " << target << " " << "the channel could not be created"
              << "\n";
    exitProcess(1);
  }
  GrpcClientInst.GrpcClient = std::move(channel);
}

}  // namespace vorla
