#pragma once
// Whether fuzzed bytes are UTF-8 text: YAML holds Unicode text only, so bytes
// that are not UTF-8 cannot be written into it and read back.
#include <string>

namespace vorla::fuzz {

inline bool isUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                                                     : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    if (length == 3 && ((c == 0xE0 && static_cast<unsigned char>(text[i + 1]) < 0xA0) ||
                        (c == 0xED && static_cast<unsigned char>(text[i + 1]) >= 0xA0)))
      return false;
    if (length == 4 && ((c == 0xF0 && static_cast<unsigned char>(text[i + 1]) < 0x90) ||
                        (c == 0xF4 && static_cast<unsigned char>(text[i + 1]) >= 0x90)))
      return false;
    i += length;
  }
  return true;
}

}  // namespace vorla::fuzz
