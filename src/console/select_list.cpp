#include "console/select_list.h"

#include <cctype>

#include "console/ansi.h"
#include "console/display_width.h"
#include "console/io.h"
#include "console/key_reader.h"
#include "console/select_view.h"
#include "console/widget_session.h"
#include "util/strings.h"

namespace vorla::console {
namespace {

// Redraws the list in place: moves the cursor back over the terminal lines
// drawn last time and clears them before printing the new ones. A row wider
// than the terminal wraps onto more lines, and a details value may hold line
// feeds: each of those lines counts.
class TerminalCanvas {
 public:
  void draw(const std::vector<std::string>& lines) {
    clear();
    const size_t columns = io::terminalColumns();
    for (const auto& line : lines) {
      io::out() << line << "\n";
      drawn_ += terminalLines(line, columns);
    }
    io::out() << std::flush;
  }
  void clear() {
    if (drawn_ > 0) io::out() << "\x1b[" << drawn_ << "A";
    io::out() << "\r" << ansi::kEraseDown;
    drawn_ = 0;
  }

 private:
  size_t drawn_ = 0;
};

}  // namespace

std::string normaliseForSearch(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    out += util::lowerAscii(c);
  }
  return out;
}

bool searchMatches(const std::string& searchKey, const std::string& typed) {
  return normaliseForSearch(searchKey).find(normaliseForSearch(typed)) != std::string::npos;
}

size_t selectFromList(const SelectList& list) {
  if (const std::optional<size_t> chosen = selectUnlessEnded(list)) return *chosen;
  // An ended list takes the first row.
  if (!list.rows.empty() || list.chosenCaption.empty()) io::out() << chosenLine(list, 0);
  io::out() << std::flush;
  return 0;
}

std::optional<size_t> selectUnlessEnded(const SelectList& list) {
  WidgetSession session(true);
  const bool terminal = io::outputIsTerminal();
  SelectView view(list);
  TerminalCanvas canvas;
  if (terminal) canvas.draw(view.render());
  else io::out() << list.label << "\n";

  KeyReader keys(io::keys());
  std::optional<size_t> chosen;
  while (!chosen) {
    Key key = keys.next();
    if (key.kind == KeyKind::End) break;
    if (key.kind == KeyKind::Interrupt) {
      chosen = 0;  // an interrupted list takes the first row
      break;
    }
    chosen = view.press(key);
    if (terminal && !chosen) canvas.draw(view.render());
  }
  if (terminal) canvas.clear();
  if (chosen && (!list.rows.empty() || list.chosenCaption.empty())) io::out() << chosenLine(list, *chosen);
  io::out() << std::flush;
  return chosen;
}

}  // namespace vorla::console
