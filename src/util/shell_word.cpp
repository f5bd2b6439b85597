#include "util/shell_word.h"

#include <algorithm>
#include <cstdio>

#include "util/sanitize.h"

namespace vorla {
namespace {

// The length of the well-formed UTF-8 character at i that is no C1 control
// (U+0080..U+009F); 0 when the byte there starts none.
size_t utf8CharacterAt(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4                                 ? 4
                                                                                       : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  if (lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return 0;
  return length;
}

std::string hexByte(const char* format, unsigned value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Whether a byte outside the ASCII range stands on its own, outside any
// well-formed character (C1 controls included).
bool hasStrayByte(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t length = utf8CharacterAt(text, i);
    if (length == 0) return true;
    i += length;
  }
  return false;
}

// bash's and zsh's $'...': \\, \' and \xHH escapes; characters as they are.
std::string ansiCQuoted(std::string_view text) {
  std::string quoted = "$'";
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t length = c >= 0x80 ? utf8CharacterAt(text, i) : 1;
    if (c == '\\' || c == '\'') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F || length == 0) {
      quoted += hexByte("\\x%02x", c);
    } else {
      quoted.append(text, i, length);
    }
    i += length == 0 ? 1 : length;
  }
  return quoted + "'";
}

// PowerShell's single quotes: ' and the typographic single quotes U+2018..U+201B.
bool isPowerShellSingleQuote(std::string_view text, size_t i) {
  return text[i] == '\'' || (text.substr(i, 2) == "\xE2\x80" && i + 2 < text.size() &&
                             static_cast<unsigned char>(text[i + 2]) >= 0x98 &&
                             static_cast<unsigned char>(text[i + 2]) <= 0x9B);
}

// PowerShell's double quotes: " and the typographic double quotes U+201C..U+201E.
bool isPowerShellDoubleQuote(std::string_view text, size_t i) {
  return text[i] == '"' || (text.substr(i, 2) == "\xE2\x80" && i + 2 < text.size() &&
                            static_cast<unsigned char>(text[i + 2]) >= 0x9C &&
                            static_cast<unsigned char>(text[i + 2]) <= 0x9E);
}

std::string powerShellSingleQuoted(std::string_view text) {
  std::string quoted = "'";
  for (size_t i = 0; i < text.size(); ++i) {
    if (isPowerShellSingleQuote(text, i)) {
      const size_t length = text[i] == '\'' ? 1 : 3;
      quoted.append(text, i, length);
      quoted.append(text, i, length);
      i += length - 1;
    } else {
      quoted += text[i];
    }
  }
  return quoted + "'";
}

// A control as PowerShell's expandable string writes it.
std::string powerShellControl(unsigned code) {
  switch (code) {
    case 0x00: return "`0";
    case 0x07: return "`a";
    case 0x08: return "`b";
    case 0x09: return "`t";
    case 0x0A: return "`n";
    case 0x0B: return "`v";
    case 0x0C: return "`f";
    case 0x0D: return "`r";
    default: return hexByte("$([char]0x%02x)", code);
  }
}

// An expandable string: backtick escapes, and each control (a byte that is no
// part of a UTF-8 character too, which no Windows command line could carry)
// as the character of its value.
std::string powerShellDoubleQuoted(std::string_view text) {
  std::string quoted = "\"";
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t length = c >= 0x80 ? utf8CharacterAt(text, i) : 1;
    if (c == '`' || c == '$' || isPowerShellDoubleQuote(text, i)) {
      quoted += '`';
      if (c != '`' && c != '$' && c != '"') length = 3;
      quoted.append(text, i, length);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      quoted += powerShellControl(static_cast<unsigned char>(text[i + 1]));  // a C1 control
      length = 2;
    } else if (c < 0x20 || c == 0x7F || length == 0) {
      quoted += powerShellControl(c);
      length = 1;
    } else {
      quoted.append(text, i, length);
    }
    i += length;
  }
  return quoted + "\"";
}

}  // namespace

std::string shellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string shellWord(std::string_view text) {
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
  };
  if (!text.empty() && std::all_of(text.begin(), text.end(), plain)) return std::string(text);
  if (util::hasControlCharacter(text) || hasStrayByte(text)) return ansiCQuoted(text);
  return shellQuoted(text);
}

std::string powerShellWord(std::string_view text) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto plain = [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
  };
  if (!text.empty() && letter(text.front()) && std::all_of(text.begin(), text.end(), plain))
    return std::string(text);
  if (util::hasControlCharacter(text) || hasStrayByte(text)) return powerShellDoubleQuoted(text);
  return powerShellSingleQuoted(text);
}

std::string commandWord(std::string_view text, CommandShell shell) {
  return shell == CommandShell::PowerShell ? powerShellWord(text) : shellWord(text);
}

}  // namespace vorla
