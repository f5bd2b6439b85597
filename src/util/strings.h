#pragma once
// ASCII case mapping, as the platform spells its names and as HTTP compares
// header names. Only 'A'..'Z' and 'a'..'z' change; every other byte (UTF-8
// included) stays as it is, whatever the process locale. Decimal numbers
// appended in place, without a temporary string.
#include <charconv>
#include <concepts>
#include <string>

namespace vorla::util {

inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string lowerAscii(std::string text) {
  for (char& c : text) c = lowerAscii(c);
  return text;
}

inline std::string upperAscii(std::string text) {
  for (char& c : text) c = upperAscii(c);
  return text;
}

// Appends n in decimal, whatever the process locale.
template <std::integral Number>
void appendDecimal(std::string& out, Number n) {
  char digits[24];
  out.append(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
}

}  // namespace vorla::util
