/*
 * Finds where a request head ends in the bytes received, and turns a complete head into a
 * RequestHead or a refusal status. The scan can be repeated on a growing buffer and remembers
 * where to resume; the parser takes the finished head in one pass, line by line. Refusals go
 * through one helper that sets the status and returns nullopt, so error.status is written only
 * when parsing fails.
 */
#include "httpd/request.h"

#include <algorithm>
#include <charconv>

namespace vorla::httpd {
namespace {

bool isTokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Setting bit 0x20 folds ASCII letters to lower case. It also merges some other characters, such
// as "^" and "~", so it suits the letters and hyphens of the names compared here, not any text.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x | 0x20) == (y | 0x20);
         });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Compares whole list items without their blanks: "keep-alive, Close" contains "close", but
// "closed" does not.
bool hasListToken(std::string_view value, std::string_view token) {
  while (!value.empty()) {
    const size_t comma = value.find(',');
    if (equalsIgnoreCase(trim(value.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

std::optional<RequestHead> fail(HeadError& error, int status) {
  error.status = status;
  return std::nullopt;
}

// Takes one line off the head, without its CRLF (a bare LF is accepted too).
std::string_view nextLine(std::string_view& rest) {
  const size_t lf = rest.find('\n');
  std::string_view line = rest.substr(0, lf);
  rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

size_t headEnd(std::string_view received) { return HeadEndScan().find(received); }

size_t HeadEndScan::find(std::string_view received) {
  constexpr size_t npos = std::string_view::npos;
  // Empty lines before the request line are allowed and skipped by the parser.
  if (!started_) {
    while (next_ < received.size() && (received[next_] == '\r' || received[next_] == '\n')) ++next_;
    if (next_ == received.size()) return npos;
    started_ = true;
  }
  // Each line feed is tested for an empty line right after it. When the bytes end in
  // "HTTP/1.1\r\n\r", the scan stops at that line feed and the next call starts from it again.
  for (size_t i = received.find('\n', next_); i != npos; i = received.find('\n', i + 1)) {
    // A line feed too near the end is looked at again once more has come.
    if (i + 1 == received.size() || (received[i + 1] == '\r' && i + 2 == received.size())) {
      next_ = i;
      return npos;
    }
    if (received[i + 1] == '\n') return i + 2;
    // Reading i + 2 stays in range: a carriage return as the last byte has already returned above.
    if (received[i + 1] == '\r' && received[i + 2] == '\n') return i + 3;
  }
  next_ = received.size();
  return npos;
}

std::optional<RequestHead> parseHead(std::string_view head, HeadError& error) {
  while (!head.empty() && (head.front() == '\r' || head.front() == '\n')) head.remove_prefix(1);
  std::string_view line = nextLine(head);
  const size_t sp1 = line.find(' ');
  const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  // Exactly two spaces are required, so a doubled space and a request line without a version are
  // both refused.
  if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) return fail(error, 400);
  RequestHead req;
  req.method = std::string(line.substr(0, sp1));
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = line.substr(sp2 + 1);
  if (req.method.empty() || !std::all_of(req.method.begin(), req.method.end(), isTokenChar)) return fail(error, 400);
  if (version == "HTTP/1.1") req.minorVersion = 1;
  else if (version == "HTTP/1.0") req.minorVersion = 0;
  else if (version.starts_with("HTTP/")) return fail(error, 505);
  else return fail(error, 400);
  if (target.starts_with("http://") || target.starts_with("https://")) {
    const size_t authority = target.find("//") + 2;
    const size_t path = target.find_first_of("/?", authority);
    target = path == std::string_view::npos ? "/" : target.substr(path);
    // A query may follow the authority with no path between them; "?file=a" then becomes
    // "/?file=a".
    req.target = target.front() == '?' ? "/" + std::string(target) : std::string(target);
  } else if (target.starts_with("/")) {
    req.target = std::string(target);
  } else {
    return fail(error, 400);
  }
  if (std::any_of(req.target.begin(), req.target.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
      }))
    return fail(error, 400);

  // HTTP/1.1 starts as persistent and HTTP/1.0 does not; a Connection field can only turn this
  // off.
  req.keepAlive = req.minorVersion == 1;
  while (!head.empty()) {
    line = nextLine(head);
    if (line.empty()) break;
    const size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return fail(error, 400);
    const std::string_view name = line.substr(0, colon);
    // This also refuses a blank before the colon, and a folded line, whose leading blank lands in
    // the name.
    if (!std::all_of(name.begin(), name.end(), isTokenChar)) return fail(error, 400);
    const std::string_view value = trim(line.substr(colon + 1));
    if (equalsIgnoreCase(name, "Content-Length")) {
      uint64_t n = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // The whole value must be digits that fit in 64 bits: "+5", "5, 5" and an overflowing number
      // are refused.
      if (ec != std::errc() || end != value.data() + value.size() || value.empty()) return fail(error, 400);
      // A repeated Content-Length passes only when it gives the same number.
      if (req.contentLength && *req.contentLength != n) return fail(error, 400);
      req.contentLength = n;
    } else if (equalsIgnoreCase(name, "Transfer-Encoding")) {
      // The value is not looked at: the field's presence is enough.
      req.chunked = true;
    } else if (equalsIgnoreCase(name, "Connection")) {
      if (hasListToken(value, "close")) req.keepAlive = false;
    }
  }
  // Checked after the loop because the two fields may come in either order. Together they would
  // give two different ways to find the body's end.
  if (req.chunked && req.contentLength) return fail(error, 400);
  return req;
}

}  // namespace vorla::httpd
