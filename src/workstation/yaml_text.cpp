/*
 * Quotes a path for the shell only when one of its characters requires it.
 */
#include "workstation/yaml_text.h"

namespace vorla::workstation {
namespace {

bool plainPathChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
         c == '.' || c == '_' || c == '-';
}

}  // namespace

std::string shellWord(const std::string& path) {
  // An empty path must become '' or the argument would vanish.
  bool plain = !path.empty();
  for (const char c : path) plain = plain && plainPathChar(c);
  if (plain) return path;
  std::string out = "'";
  // Single quotes cannot hold a quote: a'b becomes 'a'\''b'.
  for (const char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace vorla::workstation
