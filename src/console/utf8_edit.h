#pragma once
// Editing typed text one UTF-8 character at a time.
#include <string>

namespace vorla::console {

// A byte that continues a UTF-8 character (10xxxxxx).
inline bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Removes the last character of `text` (all its bytes); false when it is empty.
inline bool eraseLastUtf8Char(std::string& text) {
  if (text.empty()) return false;
  size_t at = text.size() - 1;
  while (at > 0 && isUtf8Continuation(text[at])) --at;
  text.erase(at);
  return true;
}

}  // namespace vorla::console
