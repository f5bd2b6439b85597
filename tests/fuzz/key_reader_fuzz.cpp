// The terminal key reader on any key bytes: it always ends, and no key it
// returns as a character is a control byte.
#include <cstdint>

#include "console/key_reader.h"

namespace vorla::io {
void markInputEnded() {}
}  // namespace vorla::io

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorla::io::ScriptedKeys keys(std::string(reinterpret_cast<const char*>(data), size));
  vorla::console::KeyReader reader(keys);
  for (size_t n = 0; n <= size + 1; ++n) {
    vorla::console::Key key = reader.next();
    if (key.kind == vorla::console::KeyKind::End) return 0;
    if (key.kind == vorla::console::KeyKind::Char && static_cast<unsigned char>(key.ch) < 32) __builtin_trap();
  }
  __builtin_trap();  // more keys than bytes
}
