#include <fstream>
#include <optional>
#include <sstream>

#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"
#include "devops/grpc_client.h"
#include "platform/system_certificates.h"
#include "session/devops_tls.h"
#include "session/dial_target.h"
#include "session/environment.h"
#include "util/settings.h"

namespace vorla {

// VORLA_DEVOPS_TLS=1 puts the devops connection under TLS, trusting
// VORLA_CA_BUNDLE when it is set, else the system's store (handed over as
// PEM where the gRPC library does not read it itself: Windows). A bundle that
// cannot be read is a problem of the connection.
std::optional<devops::ChannelTls> devopsTls(std::optional<std::string>& problem) {
  if (envValue("VORLA_DEVOPS_TLS") != "1") return std::nullopt;
  devops::ChannelTls tls;
  const std::string bundle = settings::caBundle();
  if (bundle.empty()) {
    tls.rootCertificatesPem = platform::systemRootCertificatesPem();
    return tls;
  }
  std::ifstream in(bundle, std::ios::binary);
  std::ostringstream pem;
  pem << in.rdbuf();
  tls.rootCertificatesPem = pem.str();
  if (!in || tls.rootCertificatesPem.empty()) problem = "the CA bundle " + bundle + " cannot be read";
  return tls;
}

void grpcConnect(bool canary) {
  std::string target = getUrlDial(canary);
  const std::string shown = util::escapedControls(target);
  io::out() << "\nConnecting to " << shown << "\n";
  // Only a host and port are dialled: never a local socket ("unix:") or a
  // text with blanks or line breaks for the name resolver. An empty target
  // (Env dev without Host) fails at the first call.
  std::optional<std::string> problem;
  if (!target.empty()) problem = dialTargetProblem(target);
  std::optional<devops::ChannelTls> tls;
  if (!problem) tls = devopsTls(problem);
  auto channel = problem ? nullptr : devops::openChannel(target, tls ? &*tls : nullptr);
  if (!channel) {
    io::out() << "Error: can't connect to " << shown << " "
              << problem.value_or("the channel could not be created") << "\n";
    exitProcess(1);
  }
  GrpcClientInst.GrpcClient = std::move(channel);
}

}  // namespace vorla
