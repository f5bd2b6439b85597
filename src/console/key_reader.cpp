#include "console/key_reader.h"

namespace vorla::console {

int KeyReader::byte() {
  if (pending_ != -2) {
    int b = pending_;
    pending_ = -2;
    return b;
  }
  const int b = source_.readByte();
  if (b < 0) io::markInputEnded();
  return b;
}

Key KeyReader::next() {
  int b = byte();
  switch (b) {
    case -1: return {KeyKind::End};
    case 3: return {KeyKind::Interrupt};
    case '\r':
    case '\n': return {KeyKind::Enter};
    case 127:
    case 8: return {KeyKind::Backspace};
    case 27: break;
    default:
      if (b >= 32) return {KeyKind::Char, static_cast<char>(b)};
      return {KeyKind::Other};
  }
  int second = byte();
  if (second != '[' && second != 'O') {
    pending_ = second;  // a lone Esc followed by an ordinary key
    return {KeyKind::Escape};
  }
  int final = byte();
  // Skip the parameters of longer sequences (Delete is ESC [ 3 ~).
  while (final >= '0' && final <= '9') final = byte();
  switch (final) {
    case 'A': return {KeyKind::Up};
    case 'B': return {KeyKind::Down};
    case 'C': return {KeyKind::Right};
    case 'D': return {KeyKind::Left};
    case -1: return {KeyKind::End};
    default: return {KeyKind::Other};
  }
}

}  // namespace vorla::console
