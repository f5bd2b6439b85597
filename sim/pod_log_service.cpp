// The simulated PodLog stream. Data keys:
//   "podLog": [pieces]        the pieces sent after a log request
//   "podLogBulk": {"lineBytes": 120, "pieceBytes": 65536, "totalBytes": 0}
//                             numbered lines cut into pieces instead (0: endless)
//   "podLogPaceMs": N         pause between pieces
//   "podLogHold": true        after the pieces the stream stays open until a kill
//   "podLogKillEnds": false   a kill does not end the log streams (they stay
//                             open until the client goes away)
//   "podLogKillCloseMs": N    a kill stream is closed N ms after its half-close
//   "podLogKillHangs": true   a frozen server: a kill is recorded, then neither
//                             acted on nor answered until the client gives up
// Every stream gets a number, recorded with its request; a kill stream that
// the client half-closes records {"event": "half-closed"}.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "devops_service.h"

namespace sim {
namespace {

const std::string kMethod = "/pb.qzToolStreamService/PodLog";

// The bulk log: line n is its number, then "x" up to the line's length, then
// a line feed. Made as it is sent, so that a line of any length costs the
// simulator no more than a piece.
class BulkLog {
 public:
  explicit BulkLog(const json& spec)
      : lineBytes_(std::max<long long>(spec.value("lineBytes", 120LL), kNumberBytes + 1)),
        pieceBytes_(spec.value("pieceBytes", 65536)),
        total_(spec.value("totalBytes", 0LL)) {}

  // The next piece, empty once the total is sent.
  std::string next() {
    long long want = static_cast<long long>(pieceBytes_);
    if (total_ > 0) want = std::min(want, total_ - sent_);
    std::string piece;
    piece.reserve(static_cast<size_t>(std::max(want, 0LL)));
    while (static_cast<long long>(piece.size()) < want) {
      if (inLine_ == 0) {
        char number[32];
        std::snprintf(number, sizeof number, "%010lld ", ++line_);
        header_ = number;
      }
      const long long room = want - static_cast<long long>(piece.size());
      if (inLine_ < kNumberBytes) {
        const long long n = std::min(room, kNumberBytes - inLine_);
        piece.append(header_, static_cast<size_t>(inLine_), static_cast<size_t>(n));
        inLine_ += n;
      } else if (inLine_ < lineBytes_ - 1) {
        const long long n = std::min(room, lineBytes_ - 1 - inLine_);
        piece.append(static_cast<size_t>(n), 'x');
        inLine_ += n;
      } else {
        piece += '\n';
        inLine_ = 0;
      }
    }
    sent_ += want;
    return piece;
  }

 private:
  static constexpr long long kNumberBytes = 11;  // "0000000001 "
  long long lineBytes_;
  size_t pieceBytes_;
  long long total_, sent_ = 0, line_ = 0, inLine_ = 0;
  std::string header_;
};

}  // namespace

void QzToolStreamService::releaseHeldStreams() {
  std::lock_guard lock(mutex_);
  ++generation_;
  released_.notify_all();
}

bool QzToolStreamService::killed(int seen) {
  if (!state_.get("podLogKillEnds", true).get<bool>()) return false;
  std::lock_guard lock(mutex_);
  return generation_ != seen;
}

grpc::Status QzToolStreamService::PodLog(
    grpc::ServerContext* context,
    grpc::ServerReaderWriter<pb::podLogStreamResponse, pb::podLogStreamRequest>* stream) {
  int number;
  {
    std::lock_guard lock(mutex_);
    number = ++streams_;
  }
  pb::podLogStreamRequest request;
  if (!stream->Read(&request)) return grpc::Status::OK;
  state_.recordGrpc(kMethod, request, {{"stream", number}});
  if (request.kill() == "kill") {
    if (state_.get("podLogKillHangs", false).get<bool>()) {
      while (!context->IsCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return grpc::Status::OK;
    }
    releaseHeldStreams();
    pb::podLogStreamRequest more;
    while (stream->Read(&more)) {
    }
    if (!context->IsCancelled()) state_.recordEvent(kMethod, {{"stream", number}, {"event", "half-closed"}});
    const auto closeAfter = std::chrono::milliseconds(state_.get("podLogKillCloseMs", 0).get<int>());
    const auto until = std::chrono::steady_clock::now() + closeAfter;
    while (std::chrono::steady_clock::now() < until && !context->IsCancelled())
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return grpc::Status::OK;
  }
  if (auto fault = state_.grpcFault("PodLog")) return *fault;
  // Taken before the first line goes out: a kill that arrives as soon as the
  // client has read the lines must still release this stream.
  int seen;
  {
    std::lock_guard lock(mutex_);
    seen = generation_;
  }
  const auto pace = std::chrono::milliseconds(state_.get("podLogPaceMs", 0).get<int>());
  const json bulk = state_.get("podLogBulk");
  const json pieces = state_.get("podLog", json::array());
  BulkLog bulkLog(bulk.is_object() ? bulk : json::object());
  auto breakAfter = state_.streamBreakAfter("PodLog");
  for (size_t sent = 0;; ++sent) {
    std::string text;
    if (bulk.is_object()) text = bulkLog.next();
    else if (sent < pieces.size()) text = pieces[sent].get<std::string>();
    if (text.empty()) break;
    if (breakAfter && static_cast<int>(sent) == *breakAfter)
      return grpc::Status(grpc::StatusCode::UNAVAILABLE, "stream broken");
    if (sent > 0 && pace.count() > 0) std::this_thread::sleep_for(pace);
    if (killed(seen)) return grpc::Status::OK;
    pb::podLogStreamResponse piece;
    piece.set_log(std::move(text));
    if (!stream->Write(piece)) return grpc::Status::OK;
  }
  if (state_.get("podLogHold", false).get<bool>()) {
    while (!killed(seen) && !context->IsCancelled()) {
      std::unique_lock lock(mutex_);
      released_.wait_for(lock, std::chrono::milliseconds(50));
    }
  }
  return grpc::Status::OK;
}

}  // namespace sim
