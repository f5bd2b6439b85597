#include "util/yaml_scalar.h"

#include <cstdio>
#include <regex>

namespace vorla::util {
namespace {

// Plain scalars that YAML 1.1 or 1.2 resolves to null, a boolean, a number, a
// date, a merge key or the 1.1 value key.
bool resolvesToAnotherType(const std::string& text) {
  static const std::regex kOtherTypes(
      // null
      "~|null|Null|NULL"
      // booleans of YAML 1.1 and 1.2
      "|y|Y|yes|Yes|YES|n|N|no|No|NO|true|True|TRUE|false|False|FALSE|on|On|ON|off|Off|OFF"
      // integers: binary, octal, decimal, hexadecimal, sexagesimal (1.1), 0o octal (1.2)
      // and decimal digits with leading zeros, which YAML 1.2 reads as an integer ("09")
      "|[-+]?0b[0-1_]+|[-+]?0o?[0-7_]+|[-+]?[0-9][0-9_]*|[-+]?0x[0-9a-fA-F_]+"
      "|[-+]?[1-9][0-9_]*(:[0-5]?[0-9])+"
      // floats, sexagesimal floats, infinity and not-a-number
      "|[-+]?([0-9][0-9_]*)?\\.[0-9_.]*([eE][-+]?[0-9]+)?|[-+]?[0-9][0-9_]*([eE][-+]?[0-9]+)"
      "|[-+]?[0-9][0-9_]*(:[0-5]?[0-9])+\\.[0-9_]*|[-+]?\\.(inf|Inf|INF)|\\.(nan|NaN|NAN)"
      // merge and value keys of YAML 1.1
      "|<<|=",
      std::regex::ECMAScript | std::regex::optimize);
  // Dates and timestamps of YAML 1.1 start with year-month-day.
  static const std::regex kDate("[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}([Tt \\t].*)?", std::regex::optimize);
  return std::regex_match(text, kOtherTypes) || std::regex_match(text, kDate);
}

// C0, DEL, C1 (U+0080..U+009F), the line and paragraph separators U+2028 and
// U+2029, the byte order mark U+FEFF and the two characters that YAML does not
// count as printable, U+FFFE and U+FFFF.
bool hasCharacterToEscape(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c < 0x80) continue;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
    if (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9" ||
        text.substr(i, 3) == "\xEF\xBB\xBF" || text.substr(i, 3) == "\xEF\xBF\xBE" || text.substr(i, 3) == "\xEF\xBF\xBF")
      return true;
  }
  return false;
}

std::string doubleQuoted(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    char escaped[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
      out += escaped;
    } else if (u == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[++i]));
      out += escaped;
    } else if (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9") {
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else if (text.substr(i, 3) == "\xEF\xBB\xBF") {
      out += "\\ufeff";
      i += 2;
    } else if (text.substr(i, 3) == "\xEF\xBF\xBE" || text.substr(i, 3) == "\xEF\xBF\xBF") {
      out += text[i + 2] == '\xBE' ? "\\ufffe" : "\\uffff";
      i += 2;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

bool yamlPlainReadsBack(std::string_view text) {
  if (text.empty() || hasCharacterToEscape(text)) return false;
  // A long text that starts like a number or a date is quoted unchecked: the
  // pattern matcher recurses once per character it takes, and quoting never
  // changes what is read back. Other texts fail the patterns within a few
  // characters.
  constexpr size_t kLongestNumberChecked = 256;
  const bool numberLead = (text.front() >= '0' && text.front() <= '9') || text.front() == '+' || text.front() == '.';
  if (numberLead && text.size() > kLongestNumberChecked) return false;
  static const std::string_view kLeadingIndicators = "-?:,[]{}#&*!|>'\"%@` ";
  if (kLeadingIndicators.find(text.front()) != std::string_view::npos) return false;
  if (text.back() == ' ' || text.back() == ':') return false;
  if (text.find(": ") != std::string_view::npos || text.find(" #") != std::string_view::npos) return false;
  return !resolvesToAnotherType(std::string(text));
}

std::string yamlScalar(std::string_view text) {
  return yamlPlainReadsBack(text) ? std::string(text) : doubleQuoted(text);
}

}  // namespace vorla::util
