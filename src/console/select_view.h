#pragma once
// The state of a selection list between key presses (cursor, page, search) and
// its rendering as lines; pure, so it can be tested without a terminal.
#include <optional>
#include <string>
#include <vector>

#include "console/key_reader.h"
#include "console/select_list.h"

namespace vorla::console {

class SelectView {
 public:
  explicit SelectView(const SelectList& list);

  // Applies a key; returns the index of the chosen row when Enter chose one.
  std::optional<size_t> press(const Key& key);
  // The label line, the help line, the search line (in search mode), the
  // rows of the page and the details pane of the active row.
  std::vector<std::string> render() const;

  size_t activeRow() const;  // index into list.rows; 0 when nothing is visible
  bool searching() const { return searching_; }

 private:
  void filter();
  void moveTo(size_t cursor);

  const SelectList& list_;
  std::vector<size_t> visible_;
  size_t cursor_ = 0;  // position in visible_
  size_t top_ = 0;     // first visible_ position on the page
  bool searching_ = false;
  std::string typed_;
};

// The line that replaces the list once a row is chosen, line break included.
std::string chosenLine(const SelectList& list, size_t row);

}  // namespace vorla::console
