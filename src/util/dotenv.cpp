#include "util/dotenv.h"

#include <unordered_set>

#include "platform/env_vars.h"
#include "platform/private_file.h"

namespace vorla::util {
namespace {

std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool isVariableName(std::string_view name) {
  if (name.empty() || !isNameStart(name[0])) return false;
  for (char c : name)
    if (!isNameStart(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// Reads a double-quoted value from pos up to `limit`; the escapes \n \r \t \" and \\ are
// understood. True when the closing quote was met (pos is then past it).
bool readDoubleQuoted(std::string_view text, size_t& pos, size_t limit, std::string& v) {
  for (; pos < limit; ++pos) {
    char c = text[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\' && pos + 1 < limit) {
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
  return false;
}

// A quoted value may span lines. One that is never closed ends at its line, so
// it cannot swallow the rest of the file. Once a scan has met the end of the
// text without a closing quote, every later one would too: it is not repeated,
// which keeps the reading linear.
class QuotedValues {
 public:
  explicit QuotedValues(std::string_view text) : text_(text) {}

  std::string read(char quote, size_t& pos, size_t eol) {
    bool& hopeless = quote == '"' ? doubleHopeless_ : singleHopeless_;
    size_t limit = hopeless ? eol : text_.size();
    size_t start = pos;
    std::string v;
    if (scan(quote, pos, limit, v)) return v;
    hopeless = true;
    if (limit == eol) return v;
    pos = start;
    v.clear();
    scan(quote, pos, eol, v);
    return v;
  }

 private:
  bool scan(char quote, size_t& pos, size_t limit, std::string& v) {
    if (quote == '"') return readDoubleQuoted(text_, pos, limit, v);
    size_t end = text_.substr(0, limit).find('\'', pos);
    bool closed = end != std::string_view::npos;
    if (!closed) end = limit;
    v.assign(text_.substr(pos, end - pos));
    pos = closed ? end + 1 : end;
    return closed;
  }

  std::string_view text_;
  bool doubleHopeless_ = false, singleHopeless_ = false;
};

std::string bareValue(std::string_view raw) {
  // " #" starts a comment after a bare value.
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '#' && (i == 0 || raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
      raw = raw.substr(0, i);
      break;
    }
  }
  return std::string(trim(raw));
}

size_t lineAfter(std::string_view text, size_t pos) {
  size_t eol = text.find('\n', pos);
  return eol == std::string_view::npos ? text.size() : eol + 1;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parseDotenv(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  QuotedValues quoted(text);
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
    std::string_view name = trim(line.substr(0, eq));
    if (!isVariableName(name)) { pos = next; continue; }

    // Position of the value inside the whole text, so quotes may run past the line.
    size_t vpos = static_cast<size_t>(line.data() - text.data()) + eq + 1;
    while (vpos < eol && (text[vpos] == ' ' || text[vpos] == '\t')) ++vpos;
    std::string value;
    if (vpos < eol && (text[vpos] == '"' || text[vpos] == '\'')) {
      const char quote = text[vpos++];
      value = quoted.read(quote, vpos, eol);
      next = lineAfter(text, vpos);
    } else {
      value = bareValue(text.substr(vpos, eol - vpos));
    }
    out.emplace_back(std::string(name), std::move(value));
    pos = next;
  }
  return out;
}

std::string loadDotenv(const std::string& path) {
  using Status = platform::FileContent::Status;
  platform::FileContent file = platform::readRegularFile(path, kMaxDotenvBytes);
  if (file.status == Status::TooLarge) {
    return "The environment file " + path + " is larger than " + std::to_string(kMaxDotenvBytes / 1024) +
           " KiB and is ignored\n";
  }
  // Missing, unreadable, not a regular file (a FIFO, a device, a link): ignored.
  if (file.status != Status::Read) return "";
  // The first assignment of a name wins, as a variable already set wins.
  std::vector<std::pair<std::string, std::string>> assignments;
  std::unordered_set<std::string> seen;
  for (auto& assignment : parseDotenv(file.content)) {
    if (seen.insert(assignment.first).second) assignments.push_back(std::move(assignment));
  }
  platform::setEnvIfUnset(assignments);
  return "";
}

}  // namespace vorla::util
