/*
 * Holds one process-wide set of limits that an override replaces and its destructor puts back, so
 * nested overrides must end in reverse order.
 */
#include "net/reply_limits.h"

#include "util/sanitize.h"

namespace vorla::net {
namespace {

ReplyLimits& current() {
  static ReplyLimits limits;
  return limits;
}

}  // namespace

const ReplyLimits& replyLimits() { return current(); }

ReplyLimitsOverride::ReplyLimitsOverride(const ReplyLimits& limits) : saved_(current()) {
  current() = limits;
}

ReplyLimitsOverride::~ReplyLimitsOverride() { current() = saved_; }

std::string shownBody(const std::string& body) {
  const size_t limit = replyLimits().shownBodyBytes;
  if (body.size() <= limit) return util::shownText(body);
  // Steps back over UTF-8 continuation bytes: a two-byte character starting at 4095 moves a cut of
  // 4096 to 4095.
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;
  return util::shownText(std::string_view(body).substr(0, cut)) + "\n[" +
         std::to_string(body.size() - cut) + " more bytes of the reply not shown]";
}

}  // namespace vorla::net
