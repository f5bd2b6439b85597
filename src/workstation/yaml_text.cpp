#include "workstation/yaml_text.h"

#include <cstdio>

namespace vorla::workstation {
namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool misreadByYaml(const std::string& text) {
  // A null written plain reads back as no value at all.
  if (text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL") return true;
  static const std::string leadingIndicators = "-?:,[]{}#&*!|>'\"%@` \t";
  if (leadingIndicators.find(text.front()) != std::string::npos) return true;
  if (text.back() == ' ' || text.back() == ':' || text.back() == '\t') return true;
  if (text.find(": ") != std::string::npos || text.find(" #") != std::string::npos) return true;
  for (const char c : text)
    if (isControl(static_cast<unsigned char>(c))) return true;
  return false;
}

std::string doubleQuoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (isControl(u)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

bool plainPathChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
         c == '.' || c == '_' || c == '-';
}

}  // namespace

std::string yamlScalar(const std::string& text) {
  return misreadByYaml(text) ? doubleQuoted(text) : text;
}

std::string shellWord(const std::string& path) {
  bool plain = !path.empty();
  for (const char c : path) plain = plain && plainPathChar(c);
  if (plain) return path;
  std::string out = "'";
  for (const char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace vorla::workstation
