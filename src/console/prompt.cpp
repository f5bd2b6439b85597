#include "console/prompt.h"

#include "console/io.h"
#include "console/key_reader.h"
#include "util/sanitize.h"
#include "console/utf8_edit.h"
#include "console/widget_session.h"

namespace vorla::console {

using util::shownLine;
namespace {

// Reads one answer after "<label>: ". Typed characters are echoed (or masked);
// Ctrl-C or the end of the input gives "".
std::string readAnswer(const std::string& label, bool masked) {
  WidgetSession session(false);
  std::ostream& out = io::out();
  out << shownLine(label) << ": " << std::flush;
  KeyReader keys(io::keys());
  std::string answer;
  for (;;) {
    Key key = keys.next();
    switch (key.kind) {
      case KeyKind::Enter:
        out << "\n" << std::flush;
        return answer;
      case KeyKind::Interrupt:
      case KeyKind::End:
        out << "\n" << std::flush;
        return "";
      case KeyKind::Backspace:
        if (eraseLastUtf8Char(answer)) out << "\b \b" << std::flush;
        break;
      case KeyKind::Char:
        answer += key.ch;
        // One "*" per character: the bytes that continue a character add none.
        if (!masked) out << key.ch << std::flush;
        else if (!isUtf8Continuation(key.ch)) out << '*' << std::flush;
        break;
      default:
        break;
    }
  }
}

}  // namespace

std::string promptText(const std::string& label) { return readAnswer(label, false); }

std::string promptPassword(const std::string& label) { return readAnswer(label, true); }

}  // namespace vorla::console
