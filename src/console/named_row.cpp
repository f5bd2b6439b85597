/*
 * Finds the list row whose shown text equals a given name. One match returns its index; none or
 * several print an explanation and leave through exitProcess, whose exception is why no return
 * follows. Both public functions use the same search, so they agree on what counts as shared.
 */
#include "console/named_row.h"

#include <vector>

#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"

namespace vorla::console {
namespace {

// Rows before firstNamed are skipped, yet the indexes returned still count from the start of the
// list.
std::vector<size_t> rowsNamed(const SelectList& list, const std::string& name, size_t firstNamed) {
  std::vector<size_t> rows;
  for (size_t row = firstNamed; row < list.rows.size(); ++row)
    if (list.rows[row].shown == name) rows.push_back(row);
  return rows;
}

// "clusters", "repositories", "statuses".
std::string plural(std::string_view noun) {
  std::string text(noun);
  // The size test guards the look at the letter before the "y": "repository" becomes
  // "repositories", while "key" has a vowel there and gets a plain "s".
  if (text.size() > 1 && text.back() == 'y' && std::string_view("aeiou").find(text[text.size() - 2]) == std::string_view::npos)
    return text.substr(0, text.size() - 1) + "ies";
  if (!text.empty() && text.back() == 's') return text + "es";
  return text + "s";
}

// "rows 1 and 3", "rows 1, 3 and 4", counted from 1 as the list shows them.
std::string rowNumbers(const std::vector<size_t>& rows) {
  std::string text = "rows ";
  for (size_t i = 0; i < rows.size(); ++i) {
    // The last number is joined by "and", the others by commas: indexes 0, 2 and 3 give "rows 1, 3
    // and 4".
    if (i > 0) text += i + 1 == rows.size() ? " and " : ", ";
    text += std::to_string(rows[i] + 1);
  }
  return text;
}

}  // namespace

std::string sharedNameText(const SelectList& list, std::string_view noun, const std::string& name,
                           size_t firstNamed) {
  const std::vector<size_t> rows = rowsNamed(list, name, firstNamed);
  if (rows.size() < 2) return "";
  return "'" + name + "' names " + std::to_string(rows.size()) + " " + plural(noun);
}

size_t namedRowOrEnd(const SelectList& list, std::string_view noun, const std::string& name,
                     size_t firstNamed) {
  const std::vector<size_t> rows = rowsNamed(list, name, firstNamed);
  if (rows.size() == 1) return rows.front();
  if (rows.size() > 1) {
    // Flushed before the exception is thrown, so the message is out before unwinding starts.
    io::out() << util::shownLine(sharedNameText(list, noun, name, firstNamed)) << ": " << rowNumbers(rows)
              << ", which no name tells apart\n"
              << std::flush;
    exitProcess(1);
  }
  std::string available;
  for (size_t i = firstNamed; i < list.rows.size(); ++i)
    available += (available.empty() ? "" : ", ") + list.rows[i].shown;
  io::out() << "No " << noun << " named '" << util::shownLine(name)
            << "'. Available: " << util::shownLine(available) << "\n" << std::flush;
  exitProcess(1);
}

}  // namespace vorla::console
