/*
 * Turns a raw request target into what routing needs: a canonical path and single decoded query
 * values. Both come from the same percent decoder, which reads "+" as a space only in the query.
 * The route test compares plain prefixes, so it needs the path already normalised.
 */
#include "httpd/route.h"

#include <vector>

namespace vorla::httpd {
namespace {

constexpr std::string_view kRoute = "/api/v4/vorlasdk/download/";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percentDecode(std::string_view s, bool plusIsSpace) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      // Both hex digits must be present: for "%2" the index i + 2 equals the size, so decoding
      // fails.
      if (i + 2 >= s.size()) return std::nullopt;
      const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (plusIsSpace && s[i] == '+') {
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> normalisedPath(std::string_view target) {
  const std::string_view raw = target.substr(0, target.find('?'));
  // Most paths have nothing to decode or resolve: they are their own form.
  if (raw.starts_with('/') && raw.find('%') == std::string_view::npos && raw.find("//") == std::string_view::npos &&
      raw.find("/.") == std::string_view::npos)
    return std::string(raw);
  // Decoding comes before the split, so "%2e%2e" acts as ".." and "%2F" as a separator. The
  // segments are views into this string, which must stay unchanged until the path is built.
  std::optional<std::string> decoded = percentDecode(raw, false);
  if (!decoded) return std::nullopt;
  std::vector<std::string_view> segments;
  std::string_view rest = *decoded;
  // Taken before the loop consumes rest. "/a/b/.." leaves the segment "a" and ends as "/a/".
  const bool trailingSlash = rest.ends_with('/') || rest.ends_with("/.") || rest.ends_with("/..");
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
  std::string path;
  for (std::string_view segment : segments) path.append("/").append(segment);
  if (path.empty() || trailingSlash) path += '/';
  return path;
}

bool isDownloadRoute(std::string_view path) {
  // The prefix includes its final slash, so "/api/v4/vorlasdk/downloads" does not match.
  return path.starts_with(kRoute) || path == kRoute.substr(0, kRoute.size() - 1);
}

std::string firstQueryValue(std::string_view target, std::string_view name) {
  const size_t question = target.find('?');
  if (question == std::string_view::npos) return "";
  std::string_view query = target.substr(question + 1);
  query = query.substr(0, query.find('#'));
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const size_t eq = pair.find('=');
    const std::optional<std::string> key = percentDecode(pair.substr(0, eq), true);
    if (!key || *key != name) continue;
    const std::optional<std::string> value =
        percentDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true);
    // A malformed value does not end the search: "file=%zz&file=a+b" gives "a b". A matching pair
    // without "=" does end it, with an empty value.
    if (value) return *value;
  }
  return "";
}

}  // namespace vorla::httpd
