/*
 * Turns key presses into cursor, page and search state, and that state into lines of text. press()
 * changes the state through moveTo() and filter(); render() only reads it, so a caller renders
 * again after a press that chose nothing. cursor_ and top_ are positions in visible_, which holds
 * indexes into list.rows in list order; a choice is mapped back through visible_ before it is
 * returned.
 */
#include "console/select_view.h"

#include <algorithm>

#include "console/ansi.h"
#include "util/sanitize.h"
#include "console/utf8_edit.h"

namespace vorla::console {

using util::shownLine;
using util::shownText;

// Keeps a reference to the list, so the list must outlive the view.
SelectView::SelectView(const SelectList& list) : list_(list) { filter(); }

void SelectView::filter() {
  visible_.clear();
  for (size_t i = 0; i < list_.rows.size(); ++i)
    if (typed_.empty() || searchMatches(list_.rows[i].searchKey, typed_)) visible_.push_back(i);
  // The old position may lie past the end of the new matches, so both start again at the first.
  cursor_ = 0;
  top_ = 0;
}

void SelectView::moveTo(size_t cursor) {
  // With no rows, size() - 1 below would wrap round to the largest size_t.
  if (visible_.empty()) return;
  cursor_ = std::min(cursor, visible_.size() - 1);
  // A page size of 0 counts as 1; otherwise top_ would land one past the cursor.
  const size_t page = std::max<size_t>(list_.pageSize, 1);
  if (cursor_ < top_) top_ = cursor_;
  // Scrolls just far enough: with a page of 5, moving from position 4 to 5 makes top_ 1, and
  // positions 1 to 5 show.
  if (cursor_ >= top_ + page) top_ = cursor_ - page + 1;
}

size_t SelectView::activeRow() const { return visible_.empty() ? 0 : visible_[cursor_]; }

std::optional<size_t> SelectView::press(const Key& key) {
  const size_t page = std::max<size_t>(list_.pageSize, 1);
  switch (key.kind) {
    case KeyKind::Up: if (cursor_ > 0) moveTo(cursor_ - 1); break;
    case KeyKind::Down: moveTo(cursor_ + 1); break;
    case KeyKind::Left: moveTo(cursor_ > page ? cursor_ - page : 0); break;
    case KeyKind::Right: moveTo(cursor_ + page); break;
    case KeyKind::Enter:
      if (!visible_.empty()) return visible_[cursor_];
      break;
    case KeyKind::Escape:
      if (searching_) { searching_ = false; typed_.clear(); filter(); }
      break;
    case KeyKind::Backspace:
      if (searching_ && eraseLastUtf8Char(typed_)) filter();
      break;
    case KeyKind::Char:
      if (list_.searchable && key.ch == '/') {
        // The slash also leaves search mode, so it can never be part of the typed text.
        searching_ = !searching_;
        typed_.clear();
        filter();
      } else if (searching_) {
        typed_ += key.ch;
        filter();
      }
      break;
    default: break;
  }
  return std::nullopt;
}

std::vector<std::string> SelectView::render() const {
  std::vector<std::string> lines;
  lines.push_back(list_.label);
  std::string help = "Use the arrow keys to navigate: \u2193 \u2191 \u2192 \u2190";
  if (list_.searchable) help += "  and / toggles search";
  lines.push_back(std::string(ansi::faint()) + help + ansi::reset());
  if (searching_) lines.push_back("Search: " + shownLine(typed_));
  const size_t page = std::max<size_t>(list_.pageSize, 1);
  for (size_t pos = top_; pos < visible_.size() && pos < top_ + page; ++pos) {
    const std::string& shown = list_.rows[visible_[pos]].shown;
    std::string marker = pos == cursor_ ? std::string(ansi::yellow()) + "* " + ansi::reset() : "  ";
    lines.push_back(marker + ansi::cyan() + shownLine(shown) + ansi::reset());
  }
  // activeRow() gives 0 when nothing matches, so without the second test the details of an
  // unlisted row would show.
  if (!list_.detailsTitle.empty() && !visible_.empty()) {
    lines.push_back("--------- " + list_.detailsTitle + " ----------");
    for (const auto& field : list_.rows[activeRow()].details)
      lines.push_back(std::string(ansi::faint()) + field.caption + ansi::reset() + field.separator +
                      ansi::yellow() + shownText(field.value) + ansi::reset());
  }
  return lines;
}

std::string chosenLine(const SelectList& list, size_t row) {
  if (list.chosenCaption.empty()) return std::string(ansi::yellow()) + "*\n";
  std::string value = row < list.rows.size() ? shownLine(list.rows[row].chosenValue) : "";
  return std::string(ansi::yellow()) + "* " + ansi::reset() + ansi::faint() + list.chosenCaption +
         ansi::reset() + "   " + ansi::green() + value + ansi::reset() + "\n";
}

}  // namespace vorla::console
