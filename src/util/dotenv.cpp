#include "util/dotenv.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/env_vars.h"

namespace vorla::util {
namespace {

std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A double-quoted value may span lines; escapes \n \r \t \" \\ are understood.
std::string readDoubleQuoted(std::string_view text, size_t& pos) {
  std::string v;
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '"') { ++pos; break; }
    if (c == '\\' && pos + 1 < text.size()) {
      char n = text[++pos];
      switch (n) {
        case 'n': v += '\n'; break;
        case 'r': v += '\r'; break;
        case 't': v += '\t'; break;
        default: v += n;  // \" \\ and anything else: the character itself
      }
      continue;
    }
    v += c;
  }
  return v;
}

std::string readSingleQuoted(std::string_view text, size_t& pos) {
  size_t end = text.find('\'', pos);
  if (end == std::string_view::npos) end = text.size();
  std::string v(text.substr(pos, end - pos));
  pos = end < text.size() ? end + 1 : end;
  return v;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parseDotenv(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = trim(text.substr(pos, eol - pos));
    size_t next = eol + 1;
    if (line.empty() || line[0] == '#') { pos = next; continue; }
    if (line.substr(0, 7) == "export " || line.substr(0, 7) == "export\t") line = trim(line.substr(7));
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) { pos = next; continue; }
    std::string name(trim(line.substr(0, eq)));
    if (name.empty()) { pos = next; continue; }

    // Position of the value inside the whole text, so quotes may run past the line.
    size_t vpos = static_cast<size_t>(line.data() - text.data()) + eq + 1;
    while (vpos < eol && (text[vpos] == ' ' || text[vpos] == '\t')) ++vpos;
    std::string value;
    if (vpos < text.size() && text[vpos] == '"') {
      ++vpos;
      value = readDoubleQuoted(text, vpos);
      next = text.find('\n', vpos);
      next = next == std::string_view::npos ? text.size() : next + 1;
    } else if (vpos < text.size() && text[vpos] == '\'') {
      ++vpos;
      value = readSingleQuoted(text, vpos);
      next = text.find('\n', vpos);
      next = next == std::string_view::npos ? text.size() : next + 1;
    } else {
      std::string_view raw = text.substr(vpos, eol - vpos);
      // " #" starts a comment after a bare value.
      for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '#' && (i == 0 || raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
          raw = raw.substr(0, i);
          break;
        }
      }
      value = std::string(trim(raw));
    }
    out.emplace_back(std::move(name), std::move(value));
    pos = next;
  }
  return out;
}

void loadDotenv(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::ostringstream buf;
  buf << in.rdbuf();
  for (const auto& [name, value] : parseDotenv(buf.str())) {
    platform::setEnv(name, value, /*overwrite=*/false);
  }
}

}  // namespace vorla::util
