#include "console/key_reader.h"

namespace vorla::console {
namespace {

bool isCsiParameter(int b) { return b >= 0x30 && b <= 0x3F; }
bool isCsiIntermediate(int b) { return b >= 0x20 && b <= 0x2F; }
bool isCsiFinal(int b) { return b >= 0x40 && b <= 0x7E; }
bool isDigit(int b) { return b >= '0' && b <= '9'; }

Key arrowOr(int final, KeyKind otherwise) {
  switch (final) {
    case 'A': return {KeyKind::Up};
    case 'B': return {KeyKind::Down};
    case 'C': return {KeyKind::Right};
    case 'D': return {KeyKind::Left};
    default: return {otherwise};
  }
}

}  // namespace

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
  switch (second) {
    case '[': return controlSequence();
    case 'O': {  // SS3: one final byte (arrows in application cursor mode)
      int final = byte();
      return final < 0 ? Key{KeyKind::End} : arrowOr(final, KeyKind::Other);
    }
    case ']':  // OSC, DCS, SOS, PM, APC: a string up to BEL or ESC backslash
    case 'P':
    case 'X':
    case '^':
    case '_': return controlString();
    default:
      pending_ = second;  // a lone Esc followed by an ordinary key
      return {KeyKind::Escape};
  }
}

// ESC [ parameters intermediates final, read whole. Only a plain arrow (its
// parameters digits alone) moves; every other sequence is one ignored key.
Key KeyReader::controlSequence() {
  bool plain = true;
  int b = byte();
  for (; isCsiParameter(b); b = byte()) plain = plain && isDigit(b);
  for (; isCsiIntermediate(b); b = byte()) plain = false;
  if (b < 0) return {KeyKind::End};
  if (!isCsiFinal(b)) {
    pending_ = b;  // a malformed sequence ends before the stray byte
    return {KeyKind::Other};
  }
  return plain ? arrowOr(b, KeyKind::Other) : Key{KeyKind::Other};
}

Key KeyReader::controlString() {
  for (int b = byte();; b = byte()) {
    if (b < 0) return {KeyKind::End};
    if (b == 7) return {KeyKind::Other};
    if (b == 27) {
      int next = byte();
      if (next == '\\') return {KeyKind::Other};
      if (next < 0) return {KeyKind::End};
    }
  }
}

}  // namespace vorla::console
