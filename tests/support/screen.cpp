/*
 * Replays terminal output on a grid of glyphs. feed() splits the bytes into control characters,
 * CSI sequences and UTF-8 glyphs, which move the cursor, erase or fill cells. The cursor and grid
 * persist between calls, but a sequence or glyph must arrive whole in one call.
 */
#include "support/screen.h"

#include <algorithm>
#include <cstdlib>

namespace vorla::test {

void Screen::put(const std::string& glyph) {
  // With 10 columns the tenth glyph leaves column_ at 10 and only the eleventh moves to the next
  // row, so a newline after a full line does not skip a row.
  if (column_ >= columns_) {  // the pending wrap of a full line
    ++row_;
    column_ = 0;
  }
  if (grid_.size() <= row_) grid_.resize(row_ + 1);
  auto& line = grid_[row_];
  if (line.size() <= column_) line.resize(column_ + 1, " ");
  line[column_++] = glyph;
}

void Screen::csi(const std::string& params, char final) {
  const size_t count = params.empty() ? 1 : std::strtoul(params.c_str(), nullptr, 10);
  // Stops at the top row; the unsigned row_ would otherwise wrap around.
  if (final == 'A') row_ -= std::min(row_, count);
  if (final == 'J') {
    // Rows below the cursor go, and its own row keeps just the cells left of it.
    if (grid_.size() > row_ + 1) grid_.resize(row_ + 1);
    if (grid_.size() > row_ && grid_[row_].size() > column_) grid_[row_].resize(column_);
  }
  if (final == 'K' && params == "2" && grid_.size() > row_) grid_[row_].clear();
}

void Screen::feed(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c == '\n') {
      ++row_;
      column_ = 0;
      ++i;
    } else if (c == '\t') {  // to the next tab stop, never past the last column
      // From column 3 to 8; with 10 columns, from 8 to 9 instead of 16.
      if (column_ < columns_) column_ = std::min((column_ / 8 + 1) * 8, columns_ - 1);
      ++i;
    } else if (c == '\r') {
      column_ = 0;
      ++i;
    } else if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t end = i + 2;
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
      if (end < bytes.size()) csi(bytes.substr(i + 2, end - i - 2), bytes[end]);
      i = end + 1;
    } else {
      size_t end = i + 1;
      while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) ++end;
      put(bytes.substr(i, end - i));
      i = end;
    }
  }
}

std::vector<std::string> Screen::lines() const {
  std::vector<std::string> out;
  for (const auto& cells : grid_) {
    std::string line;
    for (const auto& glyph : cells) line += glyph;
    // For a blank line npos + 1 is 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out.push_back(line);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

}  // namespace vorla::test
