#include "httpd/connection.h"

#include <algorithm>

#include "httpd/reply.h"
#include "httpd/route.h"

namespace vorla::httpd {
namespace {

using platform::IoResult;
using Status = IoResult::Status;

constexpr size_t kLingerDropLimit = 1 << 20;

}  // namespace

Connection::Connection(std::unique_ptr<platform::TcpConnection> socket, const std::string& downloadDir,
                       SmallBuilds* smallBuilds, const ConnectionLimits& limits, Clock::time_point now)
    : socket_(std::move(socket)), downloadDir_(downloadDir), smallBuilds_(smallBuilds), limits_(limits) {
  startHead(now);
}

void Connection::startHead(Clock::time_point now) {
  phase_ = Phase::Head;
  phaseStart_ = lastProgress_ = now;
  headScan_.restart();
  if (received_.empty()) received_.shrink_to_fit();  // an idle connection keeps no buffer
}

Connection::Wait Connection::advance(Clock::time_point now, bool readable, std::string& scratch) {
  if (readable) mayHaveInput_ = true;
  // Each step returns false when it must wait; a step that finishes its phase
  // moves to the next one and returns true, so the loop goes on at once.
  for (;;) {
    switch (phase_) {
      case Phase::Head:
        if (!readHead(now, scratch))
          return waitFor(false, std::min(phaseStart_ + limits_.headTotal, lastProgress_ + limits_.headIdle));
        break;
      case Phase::Body:
        if (!dropBody(now, scratch))
          return waitFor(false, std::min(phaseStart_ + limits_.bodyTotal, lastProgress_ + limits_.headIdle));
        break;
      case Phase::Reply:
        if (!sendReply(now)) return waitFor(true, lastProgress_ + limits_.sendStall);
        break;
      case Phase::Linger:
        if (!linger(now, scratch)) return waitFor(false, phaseStart_ + limits_.linger);
        break;
      case Phase::Done:
        return {true, false, now};
    }
  }
}

bool Connection::readHead(Clock::time_point now, std::string& scratch) {
  for (;;) {
    const size_t end = headScan_.find(received_);
    if (end != std::string::npos || received_.size() > limits_.maxHead) {
      if (end == std::string::npos || end > limits_.maxHead) {
        refuse(431, "431 Request Header Fields Too Large", now);
        return true;
      }
      HeadError error{400};
      std::optional<RequestHead> head = parseHead(std::string_view(received_).substr(0, end), error);
      received_.erase(0, end);
      if (!head) {
        refuse(error.status, error.status == 505 ? "505 HTTP Version Not Supported" : "400 Bad Request", now);
      } else if (head->chunked || head->contentLength.value_or(0) > limits_.maxDiscardedBody) {
        refuse(413, "413 Request Entity Too Large", now);
      } else {
        head_ = std::make_unique<RequestHead>(std::move(*head));
        bodyLeft_ = head_->contentLength.value_or(0);
        phase_ = Phase::Body;
        phaseStart_ = lastProgress_ = now;
      }
      return true;
    }
    if (now >= std::min(phaseStart_ + limits_.headTotal, lastProgress_ + limits_.headIdle)) {
      phase_ = Phase::Done;
      return true;
    }
    // A socket emptied by the last read is left to the poller: one call fewer per request.
    if (!mayHaveInput_) return false;
    const IoResult r = socket_->receive(scratch.data(), scratch.size());
    mayHaveInput_ = r.status == Status::Ok && r.bytes == scratch.size();
    if (r.status == Status::WouldBlock) return false;
    if (r.status != Status::Ok) {
      phase_ = Phase::Done;
      return true;
    }
    received_.append(scratch.data(), r.bytes);
    lastProgress_ = now;
  }
}

bool Connection::dropBody(Clock::time_point now, std::string& scratch) {
  // What arrived with the head counts first.
  const size_t inHand = static_cast<size_t>(std::min<unsigned long long>(bodyLeft_, received_.size()));
  received_.erase(0, inHand);
  bodyLeft_ -= inHand;
  while (bodyLeft_ > 0) {
    if (now >= std::min(phaseStart_ + limits_.bodyTotal, lastProgress_ + limits_.headIdle)) {
      phase_ = Phase::Done;
      return true;
    }
    const size_t want = static_cast<size_t>(std::min<unsigned long long>(scratch.size(), bodyLeft_));
    const IoResult r = socket_->receive(scratch.data(), want);
    if (r.status == Status::WouldBlock) return false;
    if (r.status != Status::Ok) {
      phase_ = Phase::Done;
      return true;
    }
    bodyLeft_ -= r.bytes;
    lastProgress_ = now;
  }
  answer(now);
  return true;
}

void Connection::answer(Clock::time_point now) {
  const std::unique_ptr<RequestHead> head = std::move(head_);
  const std::optional<std::string> path = normalisedPath(head->target);
  if (!path) return refuse(400, "400 Bad Request", now);
  if (isDownloadRoute(*path)) return startReply(download(DownloadRequest{*head, head->keepAlive}, downloadDir_, smallBuilds_), now);
  Reply r;
  r.bytes = textReply(404, "404 page not found", !head->keepAlive, head->method != "HEAD");
  r.keepOpen = head->keepAlive;
  startReply(std::move(r), now);
}

void Connection::refuse(int status, std::string_view text, Clock::time_point now) {
  Reply r;
  r.bytes = textReply(status, text, true);
  startReply(std::move(r), now);
  lingering_ = true;
}

void Connection::startReply(Reply reply, Clock::time_point now) {
  reply_ = std::move(reply);
  replySent_ = 0;
  fileSent_ = 0;
  lingering_ = false;
  phase_ = Phase::Reply;
  phaseStart_ = lastProgress_ = now;
  unsentAtProgress_.reset();
  // A file's head and pieces go out in full packets; the tail when the reply ends.
  if (reply_.file) socket_->holdPartialSegments(true);
}

// Whether the client took at least minDrain of what the system held for it
// since the last progress; if so, that counts as progress.
bool Connection::clientDrained(Clock::time_point now) {
  const std::optional<size_t> unsent = socket_->unsentBytes();
  if (!unsent || !unsentAtProgress_ || *unsentAtProgress_ < *unsent + limits_.minDrain) return false;
  unsentAtProgress_ = unsent;
  lastProgress_ = now;
  return true;
}

bool Connection::sendReply(Clock::time_point now) {
  using AfterSend = platform::TcpConnection::AfterSend;
  const std::string_view head = reply_.bytes;
  const std::string_view body = reply_.body ? std::string_view(*reply_.body) : std::string_view();
  // A reply in memory that ends the connection goes out with the end, in one packet.
  const AfterSend after = !reply_.file && (!reply_.keepOpen || lingering_) ? AfterSend::Ending : AfterSend::Open;
  while (replySent_ < head.size() + body.size() || (reply_.file && fileSent_ < reply_.fileSize)) {
    if (now >= lastProgress_ + limits_.sendStall && !clientDrained(now)) {
      // What the client did not take is dropped, not left to the system to send.
      socket_->resetOnClose();
      phase_ = Phase::Done;
      return true;
    }
    // The head and a small body go out together, in one call.
    const bool inMemory = replySent_ < head.size() + body.size();
    const IoResult r = !inMemory                   ? socket_->sendFile(*reply_.file, reply_.fileOffset + fileSent_,
                                                                       reply_.fileSize - fileSent_)
                       : replySent_ < head.size() ? socket_->send(head.substr(replySent_), body, after)
                                                  : socket_->send(body.substr(replySent_ - head.size()), {}, after);
    if (r.status == Status::WouldBlock) {
      // The system holds all it takes: this thread is woken only once the
      // client has taken a good part of it, so the client's reading shows
      // in how much the system still holds, asked when the stall limit comes.
      unsentAtProgress_ = socket_->unsentBytes();
      return false;
    }
    if (r.status != Status::Ok) {  // gone, or the file shrank: the short reply ends the connection
      phase_ = Phase::Done;
      return true;
    }
    if (inMemory) replySent_ += r.bytes;
    else fileSent_ += r.bytes;
    lastProgress_ = now;
  }
  const bool keepOpen = reply_.keepOpen && !lingering_;
  // A close sends the held tail of a file by itself.
  if (reply_.file && keepOpen) socket_->holdPartialSegments(false);
  reply_ = Reply{};
  if (lingering_) {
    socket_->shutdownSending();
    phase_ = Phase::Linger;
    phaseStart_ = now;
    lingerDropped_ = 0;
  } else if (keepOpen) {
    startHead(now);
  } else {
    phase_ = Phase::Done;
  }
  return true;
}

// After a refusal: the sending side is shut; what the client still sends is
// read and dropped for a moment, so that the reply is not lost to a reset
// when unread input remains.
bool Connection::linger(Clock::time_point now, std::string& scratch) {
  for (;;) {
    if (now >= phaseStart_ + limits_.linger || lingerDropped_ >= kLingerDropLimit) {
      phase_ = Phase::Done;
      return true;
    }
    const IoResult r = socket_->receive(scratch.data(), scratch.size());
    if (r.status == Status::WouldBlock) return false;
    if (r.status != Status::Ok) {
      phase_ = Phase::Done;
      return true;
    }
    lingerDropped_ += r.bytes;
  }
}

}  // namespace vorla::httpd
