/*
 * Turns values handed in by the caller into the text of a log line, keeping no state between
 * calls. format writes the members in a fixed order: text members go through appendQuoted, which
 * relies on utf8Length to tell valid multi-byte characters from stray bytes, and the time goes
 * through appendRfc3339. quote and rfc3339 offer those two helpers by themselves, while levelFor
 * and floatText prepare a level or a number before a line is put together.
 */
#include "util/log_line.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "util/strings.h"

namespace vorla::logline {
namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not valid.
size_t utf8Length(std::string_view s, size_t i) {
  // Read as unsigned: where plain char is signed, bytes from 0x80 up would compare as negative
  // numbers.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  size_t n = 0;
  // Some lead bytes narrow the range of the second byte: E0 80 would be an overlong form, ED A0 a
  // surrogate and F4 90 a code point above U+10FFFF, so all three give 0.
  unsigned lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) n = 2;
  else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // Has to precede the reads below; a sequence cut off by the end of the text counts as invalid.
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

// Appends text as a JSON string literal.
void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    // Plain characters go in runs, without a look at each one's escape.
    size_t plain = i;
    while (plain < text.size()) {
      const unsigned char c = static_cast<unsigned char>(text[plain]);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&') break;
      ++plain;
    }
    out.append(text.substr(i, plain - i));
    i = plain;
    if (i == text.size()) break;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '<': out += "\\u003c"; break;
        case '>': out += "\\u003e"; break;
        case '&': out += "\\u0026"; break;
        default: {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        }
      }
      ++i;
      continue;
    }
    const size_t n = utf8Length(text, i);
    if (n == 0) {
      // Just one byte is passed over, so a valid character right after a bad byte survives; a
      // cut-off E2 82 gives two replacements.
      out += "\\ufffd";
      ++i;
    } else if (n == 3 && c == 0xE2 && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
      // U+2028 ends in byte A8 and U+2029 in A9, so the lowest bit tells them apart.
      out += (text[i + 2] & 1) ? "\\u2029" : "\\u2028";
      i += n;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  out += '"';
}

// Appends n with at least width digits, zero-padded.
void appendDigits(std::string& out, int n, int width) {
  const size_t at = out.size();
  util::appendDecimal(out, n);
  const size_t length = out.size() - at;
  if (length < static_cast<size_t>(width)) out.insert(at, static_cast<size_t>(width) - length, '0');
}

void appendRfc3339(std::string& out, const LocalTime& t) {
  // The sign is written separately and the divisions work on the magnitude: -12600 seconds gives
  // 12600 / 3600 = 3 and 210 % 60 = 30, hence "-03:30".
  const int offset = t.offsetSeconds < 0 ? -t.offsetSeconds : t.offsetSeconds;
  appendDigits(out, t.year, 4);
  out += '-';
  appendDigits(out, t.month, 2);
  out += '-';
  appendDigits(out, t.day, 2);
  out += 'T';
  appendDigits(out, t.hour, 2);
  out += ':';
  appendDigits(out, t.minute, 2);
  out += ':';
  appendDigits(out, t.second, 2);
  out += t.offsetSeconds < 0 ? '-' : '+';
  appendDigits(out, offset / 3600, 2);
  out += ':';
  appendDigits(out, (offset / 60) % 60, 2);
}

}  // namespace

std::string quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  appendQuoted(out, text);
  return out;
}

std::string rfc3339(const LocalTime& t) {
  std::string out;
  appendRfc3339(out, t);
  return out;
}

// Levels after the first are not looked at, and "warning" as input gives nullopt, since the match
// is on "warn".
std::optional<std::string> levelFor(const std::vector<std::string>& levels) {
  if (levels.empty() || levels.front() == "info") return "info";
  if (levels.front() == "warn") return "warning";
  if (levels.front() == "error") return "error";
  return std::nullopt;
}

std::string format(const Fields& f) {
  std::string line;
  line.reserve(96 + f.jobId.size() + f.caller.size() + f.msg.size());
  line += "{\"JobID\":";
  appendQuoted(line, f.jobId);
  line += ",\"caller\":";
  appendQuoted(line, f.caller);
  line += ",\"level\":";
  appendQuoted(line, f.level);
  line += ",\"msg\":";
  appendQuoted(line, f.msg);
  line += ",\"pid\":";
  util::appendDecimal(line, f.pid);
  line += ",\"time\":\"";
  appendRfc3339(line, f.time);
  line += "\"}\n";
  return line;
}

std::string floatText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  char sci[64];
  const char* end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
  std::string_view s(sci, static_cast<size_t>(end - sci));
  // The exponent is read back from the shortest scientific form, after rounding: 1500000 gives
  // "1.5e+06", so 6, and stays in that form, while 0.00012 gives -4 and is printed as "0.00012".
  const int exponent = std::atoi(std::string(s.substr(s.find('e') + 1)).c_str());
  if (exponent < -4 || exponent >= 6) return std::string(s);
  char fixed[64];
  const char* fend = std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed).ptr;
  return std::string(fixed, static_cast<size_t>(fend - fixed));
}

}  // namespace vorla::logline
