/*
 * Sends the devops server one Login call and turns the outcome into findings. Two status codes,
 * unavailable and deadline exceeded, end the check as no answer; every other one counts as an
 * answer, a refused login included. The version comparison then works from the reply, and so has
 * something to compare only when the call succeeded.
 */
#include "doctor/devops_check.h"

#include "doctor/shown_address.h"
#include "session/client_version.h"

namespace vorla::doctor {
namespace {

std::string transportName(const Setup& setup) { return setup.devopsTls ? "TLS" : "plaintext"; }

Finding versionFinding(const std::string& expected, const Setup& setup) {
  const std::string client = std::string("client version ") + kClientVersion;
  if (expected.empty()) return pass(client + "; the devops server names the version it expects only at a login");
  // The two are compared as plain text, so 1.0 and 1.0.0 would count as different.
  if (expected == kClientVersion) return pass(client + ", as the devops server expects");
  return fail(client + ", but the devops server expects " + expected,
              "download the current client from " + shownAddress(setup.dominio) + "/api/v4/vorlasdk/download?file=win");
}

}  // namespace

Findings checkDevops(const Setup& setup, std::chrono::milliseconds timeout) {
  const std::string server = "devops server " + shownAddress(setup.devopsTarget);
  auto channel = devops::openChannel(setup.devopsTarget, setup.devopsTls ? &*setup.devopsTls : nullptr);
  if (!channel) return {fail(server + ": the connection could not be set up", "check Host and Env")};
  auto stub = pb::qzToolService::NewStub(channel);
  grpc::ClientContext context;
  // gRPC sets no deadline of its own: without this line a silent server could hold the call
  // indefinitely.
  context.set_deadline(std::chrono::system_clock::now() + timeout);
  pb::getLoginRequest request;  // no login, password or token: nobody is logged in
  request.set_dominio(setup.dominio);
  request.set_enviro(setup.enviro);
  pb::getLoginReply reply;
  const grpc::Status status = stub->Login(&context, request, &reply);
  const auto code = status.error_code();
  if (code == grpc::StatusCode::UNAVAILABLE || code == grpc::StatusCode::DEADLINE_EXCEEDED) {
    const std::string other = setup.devopsTls ? "if the server does not use TLS, unset VORLA_DEVOPS_TLS"
                                              : "if the server uses TLS, set VORLA_DEVOPS_TLS=1";
    return {fail(server + " does not answer over " + transportName(setup) + ": " + devops::errorText(status),
                 "check your network or VPN, Host and Env; " + other)};
  }
  Findings findings{pass(server + " answers over " + transportName(setup))};
  // The reply is read only after an OK status; otherwise the empty string leads versionFinding to
  // pass and say why no version was compared.
  findings.push_back(versionFinding(status.ok() ? reply.version() : "", setup));
  return findings;
}

}  // namespace vorla::doctor
