#pragma once
// Text a server streams to a terminal (a deployment log, the sprint job's
// log) as the terminal may show it: the text and its colour codes (SGR, "ESC
// [ 31 m") go through; every other control sequence is dropped whole: OSC
// (window title, clipboard), DCS, APC, PM and SOS strings, the cursor and
// screen codes, and the C0 and C1 controls other than tab, line feed and
// carriage return. The text comes in pieces: a sequence or a UTF-8 character
// cut between two pieces is taken up again with the next, and nothing is kept
// but a few bytes of state, however long a line runs.
#include <cstddef>
#include <string>
#include <string_view>

namespace vorla::util {

class TerminalTextFilter {
 public:
  // What the terminal may show of the next piece.
  std::string feed(std::string_view piece);

 private:
  enum class State { Text, Escape, EscapeIntermediate, Csi, String, StringEscape };
  void step(unsigned char b, std::string& out);
  void text(unsigned char b, std::string& out);
  void c1(unsigned char code);
  void csi(unsigned char b, std::string& out);

  State state_ = State::Text;
  std::string colour_;     // "ESC [" and the parameters so far, while it may be a colour code
  bool colourOnly_ = true;  // the parameters so far fit a colour code
  bool pendingC2_ = false;  // a 0xC2 byte that may start a UTF-8 encoded C1 control
  int continuation_ = 0;    // continuation bytes of a UTF-8 character still to come
};

}  // namespace vorla::util
