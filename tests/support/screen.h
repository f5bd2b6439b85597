#pragma once
// A small terminal screen for tests of widgets that redraw in place: it plays
// back printed bytes on a grid of a given width (long lines wrap, "\n" starts
// the next line at its first column, a tab moves to the next stop, CSI n A
// moves up, CSI J and CSI 2K erase, other CSI sequences such as colours are
// dropped) and shows what is left.
#include <string>
#include <vector>

namespace vorla::test {

class Screen {
 public:
  explicit Screen(size_t columns) : columns_(columns) {}
  void feed(const std::string& bytes);
  // The screen's lines from the top, trailing blanks and empty last lines removed.
  std::vector<std::string> lines() const;

 private:
  void put(const std::string& glyph);
  void csi(const std::string& params, char final);

  size_t columns_;
  std::vector<std::vector<std::string>> grid_;  // one UTF-8 glyph per cell
  size_t row_ = 0, column_ = 0;
};

}  // namespace vorla::test
