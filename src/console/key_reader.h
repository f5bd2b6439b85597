#pragma once
// Turns the key bytes of io::keys() into keys: arrows (ESC [ A/B/C/D), Enter
// (\r or \n), Backspace (127 or 8), Ctrl-C (byte 3), Esc, printable characters
// and the end of the input. Every other control sequence (modified keys, mouse
// reports, SS3, OSC and other strings) is consumed whole as one ignored key.
#include "console/io.h"

namespace vorla::console {

enum class KeyKind { Char, Up, Down, Left, Right, Enter, Backspace, Escape, Interrupt, End, Other };

struct Key {
  KeyKind kind;
  char ch = 0;  // the character of a Char key
};

class KeyReader {
 public:
  explicit KeyReader(io::KeySource& source) : source_(source) {}
  Key next();

 private:
  int byte();
  Key controlSequence();
  Key controlString();
  io::KeySource& source_;
  int pending_ = -2;  // a byte read ahead after a lone Esc; -2 means none
};

}  // namespace vorla::console
