#include "util/terminal_text_filter.h"

namespace vorla::util {
namespace {

constexpr unsigned char kEsc = 0x1B, kBel = 0x07, kCan = 0x18, kSub = 0x1A;
// A colour code longer than this is no colour code a log needs: dropped.
constexpr size_t kLongestColour = 64;

bool keptControl(unsigned char b) { return b == '\t' || b == '\n' || b == '\r'; }
bool isColourParameter(unsigned char b) { return (b >= '0' && b <= '9') || b == ';' || b == ':'; }

}  // namespace

std::string TerminalTextFilter::feed(std::string_view piece) {
  std::string out;
  out.reserve(piece.size());
  for (const char c : piece) step(static_cast<unsigned char>(c), out);
  return out;
}

void TerminalTextFilter::step(unsigned char b, std::string& out) {
  switch (state_) {
    case State::Text:
      text(b, out);
      break;
    case State::Escape:
      if (b == '[') {
        state_ = State::Csi;
        colour_ = "\x1b[";
        colourOnly_ = true;
      } else if (b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X') {
        state_ = State::String;
      } else if (b >= 0x20 && b <= 0x2F) {
        state_ = State::EscapeIntermediate;
      } else if ((b >= 0x30 && b <= 0x7E) || b == kCan || b == kSub) {
        state_ = State::Text;  // a two-byte sequence (ESC 7, ESC c) or one cancelled
      } else if (b == kEsc) {
        // a fresh escape sequence
      } else if (b < 0x20) {
        if (keptControl(b)) out += static_cast<char>(b);  // done by the terminal within a sequence
      } else {
        state_ = State::Text;
        text(b, out);
      }
      break;
    case State::EscapeIntermediate:
      if (b >= 0x20 && b <= 0x2F) break;
      state_ = State::Text;
      if (b == kEsc)
        state_ = State::Escape;
      else if (b >= 0x80)
        text(b, out);
      break;
    case State::Csi:
      csi(b, out);
      break;
    case State::String:
      // Ended by BEL, ST (ESC \, C1 0x9C raw or UTF-8 encoded), CAN or SUB.
      if (b == kBel || b == kCan || b == kSub || b == 0x9C)
        state_ = State::Text;
      else if (b == kEsc)
        state_ = State::StringEscape;
      break;
    case State::StringEscape:
      // ESC \ ends the string; ESC and anything else starts a new sequence.
      state_ = State::Escape;
      if (b == '\\')
        state_ = State::Text;
      else
        step(b, out);
      break;
  }
}

void TerminalTextFilter::text(unsigned char b, std::string& out) {
  if (pendingC2_) {
    pendingC2_ = false;
    if (b >= 0x80 && b <= 0x9F) return c1(b);
    out += '\xC2';
    if (b >= 0xA0 && b <= 0xBF) {
      out += static_cast<char>(b);
      return;
    }
  }
  if (continuation_ > 0 && b >= 0x80 && b <= 0xBF) {
    --continuation_;
    out += static_cast<char>(b);
    return;
  }
  continuation_ = 0;
  if (b == kEsc) {
    state_ = State::Escape;
  } else if (b < 0x20 || b == 0x7F) {
    if (keptControl(b)) out += static_cast<char>(b);
  } else if (b < 0x80) {
    out += static_cast<char>(b);
  } else if (b == 0xC2) {
    pendingC2_ = true;
  } else if (b <= 0x9F) {
    c1(b);  // a stray C1 byte, as a terminal that reads 8-bit controls takes it
  } else {
    if (b >= 0xC3 && b <= 0xF4) continuation_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    out += static_cast<char>(b);  // other malformed bytes are shown as the terminal shows them
  }
}

void TerminalTextFilter::c1(unsigned char code) {
  if (code == 0x9B) {
    state_ = State::Csi;
    colour_ = "\x1b[";
    colourOnly_ = true;
  } else if (code == 0x9D || code == 0x90 || code == 0x9F || code == 0x9E || code == 0x98) {
    state_ = State::String;
  }
}

void TerminalTextFilter::csi(unsigned char b, std::string& out) {
  if (b >= 0x30 && b <= 0x3F) {
    colourOnly_ = colourOnly_ && isColourParameter(b) && colour_.size() < kLongestColour;
    if (colourOnly_) colour_ += static_cast<char>(b);
  } else if (b >= 0x20 && b <= 0x2F) {
    colourOnly_ = false;  // an intermediate byte: no colour code
  } else if (b >= 0x40 && b <= 0x7E) {
    if (b == 'm' && colourOnly_) out += colour_ + 'm';
    state_ = State::Text;
  } else if (b == kEsc) {
    state_ = State::Escape;
  } else if (b == kCan || b == kSub) {
    state_ = State::Text;
  } else if (b < 0x20) {
    if (keptControl(b)) out += static_cast<char>(b);
  } else if (b >= 0x80) {
    state_ = State::Text;
    text(b, out);
  }
}

}  // namespace vorla::util
