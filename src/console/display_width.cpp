#include "console/display_width.h"

#include <algorithm>

namespace vorla::console {
namespace {

struct Range {
  char32_t first, last;
};

// Code points a terminal draws two columns wide (East-Asian wide and
// full-width forms, the common emoji blocks).
constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
};

// Combining marks, drawn over the character before them.
constexpr Range kZero[] = {{0x0300, 0x036F}, {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}};

template <size_t N>
bool inRanges(char32_t c, const Range (&ranges)[N]) {
  for (const Range& r : ranges)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

// Decodes the code point at text[i] and moves i past it; a malformed byte
// counts as one code point of its own.
char32_t nextCodePoint(std::string_view text, size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(text[i++]);
  const size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t c = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : extra == 1 ? lead & 0x1F : lead;
  for (size_t k = 0; k < extra && i < text.size(); ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) break;
    c = (c << 6) | (next & 0x3F);
    ++i;
  }
  return c;
}

// Moves i past a CSI sequence starting at text[i] (ESC '['), or past a lone ESC.
void skipEscape(std::string_view text, size_t& i) {
  ++i;
  if (i >= text.size() || text[i] != '[') return;
  for (++i; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x40 && c <= 0x7E) {
      ++i;
      return;
    }
  }
}

// Walks one line calling glyph(columns) for each drawn character and tab()
// for each tab; escape sequences and other controls draw nothing.
template <typename Glyph, typename Tab>
void walkLine(std::string_view text, Glyph glyph, Tab tab) {
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\x1b') {
      skipEscape(text, i);
    } else if (text[i] == '\t') {
      tab();
      ++i;
    } else {
      const char32_t c = nextCodePoint(text, i);
      if (c >= 0x20 && c != 0x7F && !inRanges(c, kZero)) glyph(inRanges(c, kWide) ? 2 : 1);
    }
  }
}

}  // namespace

size_t displayColumns(std::string_view text) {
  size_t columns = 0;
  walkLine(
      text, [&](size_t width) { columns += width; }, [&] { columns = (columns / 8 + 1) * 8; });
  return columns;
}

size_t terminalLines(std::string_view text, size_t columns) {
  size_t lines = 0;
  for (;;) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    lines += 1;
    if (columns > 0) {
      // The terminal wraps before a character that no longer fits; a tab
      // stops at the last column instead of wrapping.
      size_t column = 0;
      walkLine(
          line,
          [&](size_t width) {
            if (column + width > columns) {
              ++lines;
              column = 0;
            }
            column += width;
          },
          [&] {
            if (column < columns) column = std::min((column / 8 + 1) * 8, columns - 1);
          });
    }
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

}  // namespace vorla::console
