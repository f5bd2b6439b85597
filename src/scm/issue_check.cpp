/*
 * Turns an issue key into a branch name by fetching the issue and cleaning its summary. readIssue
 * does the request and the decoding for both entry points, and branchName joins the parts. The
 * HTTP status is not consulted: an issue decoded without a key is what counts as not found.
 * checkIssue hands failures back to its caller, while CheckIssue prints them and ends the process.
 */
#include "scm/issue_check.h"

#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"
#include "scm/host_request.h"
#include "scm/host_replies.h"
#include "scm/url_path.h"

namespace vorla {
namespace {

// Explicit ranges do not depend on the locale, as std::isalnum would.
bool asciiWordChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Length of the valid UTF-8 sequence starting at text[i], or 0 when invalid
// (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut short).
size_t utf8SequenceLength(const std::string& text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  size_t length = 0;
  // Some leads narrow this range: E0 9F is refused as overlong, ED A0 as a surrogate, F0 8F as
  // overlong and F4 90 as too large.
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  // C0 and C1 could only start overlong forms, so they end in the last else together with stray
  // continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must precede the reads below, which would otherwise run past a sequence cut short by the end
  // of the text.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return length;
}

// The issue as the tracker returns it. With replyOrEmpty a request that got no
// reply reads as an empty body, which then fails to decode.
util::Result<scm::TrackedIssue> readIssue(const std::string& key, const LoginRes& loginRes, bool replyOrEmpty) {
  auto reply = scm::askHost("GET", loginRes.AtlassianHost + "/rest/api/latest/issue/" + scm::pathSegment(key),
                            scm::trackerAccount(loginRes));
  if (!reply.ok() && !replyOrEmpty) return util::Result<scm::TrackedIssue>::failure(reply.error());
  std::string body = reply.ok() ? reply.value().body : std::string();
  return scm::decodeTrackedIssue(body);
}

// The key is the one the tracker returned, not the one asked for; userLogin goes in as given.
std::string branchName(const scm::TrackedIssue& issue, const std::string& userLogin) {
  return issue.key + "-" + userLogin + "-" + branchSafeSummary(issue.summary);
}

}  // namespace

// Neighbouring replacements are not merged: "Fix é/x" becomes "Fix---x".
std::string branchSafeSummary(const std::string& summary) {
  std::string safe;
  for (size_t i = 0; i < summary.size();) {
    unsigned char c = static_cast<unsigned char>(summary[i]);
    if (c < 0x80) {
      safe += asciiWordChar(c) ? static_cast<char>(c) : '-';
      ++i;
      continue;
    }
    size_t length = utf8SequenceLength(summary, i);
    safe += '-';
    // An invalid byte advances by one, so the loop always moves on and decoding resumes at the
    // next byte: E2 82 followed by "A" gives "--A".
    i += length == 0 ? 1 : length;
  }
  return safe;
}

util::Result<std::string> checkIssue(const std::string& resultIssue, const std::string& userLogin,
                                    const LoginRes& loginRes) {
  auto issue = readIssue(resultIssue, loginRes, false);
  if (!issue.ok()) return util::Result<std::string>::failure(issue.error());
  if (issue.value().key.empty()) return util::Result<std::string>::failure("Issue " + resultIssue + " not found");
  return util::Result<std::string>::success(branchName(issue.value(), userLogin));
}

std::string CheckIssue(const std::string& resultIssue, const std::string& userLogin, const LoginRes& loginRes) {
  // With true, a transport failure is shown as the decoder's message instead of the transport's
  // text.
  auto issue = readIssue(resultIssue, loginRes, true);
  if (!issue.ok()) {
    io::out() << util::shownText(issue.error()) << "\nBye\n\n";
    exitProcess(0);
  }
  if (issue.value().key.empty()) {
    io::out() << "\nThe issue does not exists\nBye\n\n";
    exitProcess(0);
  }
  return branchName(issue.value(), userLogin);
}

}  // namespace vorla
