#pragma once
// The arrow-key selection list.
//
// On a terminal the list redraws in place: a "? <label>" line, one page of rows
// (the active row marked with a yellow "* ", the others indented by two blanks,
// the shown field in cyan, arrows above/below when more rows exist), a help line
// and, when the list has one, the details pane of the active row. Up/Down move,
// Left/Right page, Enter chooses; "/" (searchable lists) enters search mode,
// where typed text filters the rows and Esc leaves it.
//
// When output is not a terminal the list prints only its label line and, after
// the choice, the chosen line, so piped runs stay short and deterministic.
//
// On the choice the list area is replaced by the chosen line: a yellow "* ",
// the faint caption, blanks and the chosen value in green; with an empty
// caption only a yellow "*" (not reset) is printed. An interrupted or ended
// list shows the first row as the chosen one. Callers handle an empty row list
// before calling: with no rows only Ctrl-C or the end of the input ends it.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vorla::console {

struct DetailField {
  std::string caption;
  std::string value;
  std::string separator = "\t";  // between caption and value ("\n" puts the value below)
};

struct SelectRow {
  std::string shown;        // the field shown in cyan
  std::string searchKey;    // what search matches (may differ from shown)
  std::string chosenValue;  // value printed in green on the chosen line
  std::vector<DetailField> details;  // details pane lines (faint caption, separator, yellow value)
};

struct SelectList {
  std::string label;
  std::vector<SelectRow> rows;
  size_t pageSize = 5;       // 5 or 8
  bool searchable = false;
  std::string detailsTitle;  // non-empty: details pane "--------- <title> ----------"
  std::string chosenCaption; // empty: the list is replaced by a yellow "*" only
};

// Index of the chosen row; an interrupted (Ctrl-C) or ended input gives 0.
size_t selectFromList(const SelectList& list);
// Like selectFromList, but an ended input gives none and prints no chosen line.
std::optional<size_t> selectUnlessEnded(const SelectList& list);

// The search rule: lower-cased and stripped of every blank on both sides, the
// key must contain the text.
std::string normaliseForSearch(const std::string& text);
bool searchMatches(const std::string& searchKey, const std::string& typed);

}  // namespace vorla::console
