/*
 * Builds what the devops calls run on: channels, stubs on the shared connection, log streams and
 * the text of a failed status. The stubs are made from the channel GrpcClientInst holds at that
 * moment, so it must be set before the first call. One redirect target, shared by the whole
 * process, can replace the address that openChannel dials.
 */
#include "devops/grpc_client.h"

#include <mutex>

#include "util/sanitize.h"

namespace vorla {

GrpcClientConn& GrpcClientInst = *new GrpcClientConn;

std::unique_ptr<pb::qzToolService::Stub> GrpcClientConn::service() const {
  return pb::qzToolService::NewStub(GrpcClient);
}

std::unique_ptr<pb::qzToolStreamService::Stub> GrpcClientConn::streamService() const {
  return pb::qzToolStreamService::NewStub(GrpcClient);
}

}  // namespace vorla

namespace vorla::devops {
namespace {

std::mutex redirectMutex;
// Built on first use, so it is ready whichever static object asks first; callers hold
// redirectMutex for as long as they use the reference.
std::string& redirectTarget() {
  static std::string target;
  return target;
}

// A code without a case of its own reads as "Unknown", the same text as UNKNOWN itself.
const char* codeName(grpc::StatusCode code) {
  switch (code) {
    case grpc::StatusCode::OK: return "OK";
    case grpc::StatusCode::CANCELLED: return "Canceled";
    case grpc::StatusCode::UNKNOWN: return "Unknown";
    case grpc::StatusCode::INVALID_ARGUMENT: return "InvalidArgument";
    case grpc::StatusCode::DEADLINE_EXCEEDED: return "DeadlineExceeded";
    case grpc::StatusCode::NOT_FOUND: return "NotFound";
    case grpc::StatusCode::ALREADY_EXISTS: return "AlreadyExists";
    case grpc::StatusCode::PERMISSION_DENIED: return "PermissionDenied";
    case grpc::StatusCode::RESOURCE_EXHAUSTED: return "ResourceExhausted";
    case grpc::StatusCode::FAILED_PRECONDITION: return "FailedPrecondition";
    case grpc::StatusCode::ABORTED: return "Aborted";
    case grpc::StatusCode::OUT_OF_RANGE: return "OutOfRange";
    case grpc::StatusCode::UNIMPLEMENTED: return "Unimplemented";
    case grpc::StatusCode::INTERNAL: return "Internal";
    case grpc::StatusCode::UNAVAILABLE: return "Unavailable";
    case grpc::StatusCode::DATA_LOSS: return "DataLoss";
    case grpc::StatusCode::UNAUTHENTICATED: return "Unauthenticated";
    default: return "Unknown";
  }
}

}  // namespace

std::shared_ptr<grpc::Channel> openChannel(const std::string& target, const ChannelTls* tls) {
  std::string dial = target;
  {
    // The target is copied under the lock, so the channel is created from a private string after
    // the lock is released.
    std::lock_guard lock(redirectMutex);
    if (!redirectTarget().empty()) dial = redirectTarget();
  }
  // The flow-control window stays at its start size: a server that streams a
  // log faster than the terminal takes it would otherwise have the window
  // grown to megabytes held in this process.
  grpc::ChannelArguments args;
  args.SetInt(GRPC_ARG_HTTP2_BDP_PROBE, 0);
  if (!tls) return grpc::CreateCustomChannel(dial, grpc::InsecureChannelCredentials(), args);
  grpc::SslCredentialsOptions options;
  options.pem_root_certs = tls->rootCertificatesPem;
  return grpc::CreateCustomChannel(dial, grpc::SslCredentials(options), args);
}

// There is one target, not a stack: a second redirect replaces the first, and the end of either
// clears it, so keep one alive at a time. An empty target redirects nothing.
DialRedirect::DialRedirect(std::string target) {
  std::lock_guard lock(redirectMutex);
  redirectTarget() = std::move(target);
}

DialRedirect::~DialRedirect() {
  std::lock_guard lock(redirectMutex);
  redirectTarget().clear();
}

std::string errorText(const grpc::Status& status) {
  return std::string("rpc error: code = ") + codeName(status.error_code()) +
         " desc = " + util::shownText(status.error_message());
}

std::unique_ptr<PodLogStream> openPodLog(std::optional<std::chrono::milliseconds> within) {
  auto s = std::make_unique<PodLogStream>();
  // This must come before PodLog starts the call, which takes its deadline from the context. With
  // 2000 ms the whole stream ends within two seconds of this line; without a value it may run on
  // indefinitely.
  if (within) s->context.set_deadline(std::chrono::system_clock::now() + *within);
  s->stub = GrpcClientInst.streamService();
  // The call keeps using this context, so both live in one heap object whose address stays put
  // when the pointer is handed on.
  s->stream = s->stub->PodLog(&s->context);
  return s;
}

}  // namespace vorla::devops
