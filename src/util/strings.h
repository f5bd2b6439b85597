#pragma once
// ASCII case mapping, as the platform spells its names and as HTTP compares
// header names. Only 'A'..'Z' and 'a'..'z' change; every other byte (UTF-8
// included) stays as it is, whatever the process locale.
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

}  // namespace vorla::util
