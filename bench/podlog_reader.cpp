// The bare cost of following a pod log: opens PodLog on the devops server,
// sends one log request and writes every piece to standard output as it
// arrives. Built and run by bench/podlog.sh against the platform simulator.
//   podlog_reader <grpc target>
#include <unistd.h>

#include "devops/grpc_client.h"

using namespace vorla;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  GrpcClientInst.GrpcClient = devops::openChannel(argv[1]);
  auto log = devops::openPodLog();
  pb::podLogStreamRequest request;
  request.set_docker("settings-api");
  if (!log->stream->Write(request)) return 1;
  pb::podLogStreamResponse piece;
  while (log->stream->Read(&piece)) {
    const std::string& text = piece.log();
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(1, text.data() + done, text.size() - done);
      if (n <= 0) return 1;
      done += static_cast<size_t>(n);
    }
  }
  return log->stream->Finish().ok() ? 0 : 1;
}
