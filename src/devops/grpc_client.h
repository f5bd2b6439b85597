#pragma once
// The one devops connection of the process and the calling conventions every
// call follows: plaintext HTTP/2, a dial that does not wait for the server, a
// fresh context without deadline per call, server streams read to their end.
#include <grpcpp/grpcpp.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pb/qzToolService.grpc.pb.h"
#include "pb/qzToolStreamService.grpc.pb.h"

namespace vorla {

// The client connection to the devops server, set by grpcConnect during the
// login and used by every later call. Never closed explicitly.
struct GrpcClientConn {
  std::shared_ptr<grpc::Channel> GrpcClient;

  std::unique_ptr<pb::qzToolService::Stub> service() const;
  std::unique_ptr<pb::qzToolStreamService::Stub> streamService() const;
};

// Lives until the process ends (it is never destroyed, so no call can outlive it).
extern GrpcClientConn& GrpcClientInst;

}  // namespace vorla

namespace vorla::devops {

// Transport security of the devops channel: TLS (ALPN h2) with the server's
// certificate and host name checked against these roots (PEM; empty: the
// system's store).
struct ChannelTls {
  std::string rootCertificatesPem;
};

// Opens a channel to "host:port" without waiting for the server, in plaintext
// unless `tls` is given; an unreachable or refused server shows up as the
// error of the first call. Returns nullptr when the channel cannot be created.
std::shared_ptr<grpc::Channel> openChannel(const std::string& target, const ChannelTls* tls = nullptr);

// Test seam: while it lives, every openChannel dials `target` instead of the
// target it is given (tests point the login at a simulator on a free port).
class DialRedirect {
 public:
  explicit DialRedirect(std::string target);
  ~DialRedirect();
  DialRedirect(const DialRedirect&) = delete;
  DialRedirect& operator=(const DialRedirect&) = delete;
};

// The text of a failed call: "rpc error: code = Unavailable desc = ...".
std::string errorText(const grpc::Status& status);

// One unary call of the main service on GrpcClientInst.
template <class Req, class Rep>
grpc::Status call(grpc::Status (pb::qzToolService::Stub::*method)(grpc::ClientContext*, const Req&, Rep*),
                  const Req& request, Rep& reply) {
  grpc::ClientContext context;
  auto stub = GrpcClientInst.service();
  return ((*stub).*method)(&context, request, &reply);
}

// A server stream of the streaming service: sends the one request and hands
// every reply to `onReply` until the stream ends; returns the final status (OK
// for a normal end).
template <class Req, class Rep>
grpc::Status readStream(std::unique_ptr<grpc::ClientReader<Rep>> (pb::qzToolStreamService::Stub::*method)(
                            grpc::ClientContext*, const Req&),
                        const Req& request, const std::function<void(const Rep&)>& onReply) {
  grpc::ClientContext context;
  auto stub = GrpcClientInst.streamService();
  auto reader = ((*stub).*method)(&context, request);
  Rep reply;
  while (reader->Read(&reply)) {
    onReply(reply);
    reply.Clear();
  }
  return reader->Finish();
}

// A bidirectional PodLog stream with the context it needs kept alongside.
struct PodLogStream {
  grpc::ClientContext context;
  std::unique_ptr<pb::qzToolStreamService::Stub> stub;
  std::unique_ptr<grpc::ClientReaderWriter<pb::podLogStreamRequest, pb::podLogStreamResponse>> stream;
};
// `within`, when given, is the longest the whole stream may take (its deadline).
std::unique_ptr<PodLogStream> openPodLog(std::optional<std::chrono::milliseconds> within = std::nullopt);

}  // namespace vorla::devops
