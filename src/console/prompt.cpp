#include "console/prompt.h"

#include "console/io.h"
#include "console/key_reader.h"
#include "console/widget_session.h"

namespace vorla::console {
namespace {

// Reads one answer after "<label>: ". Typed characters are echoed (or masked);
// Ctrl-C or the end of the input gives "".
std::string readAnswer(const std::string& label, bool masked) {
  WidgetSession session(false);
  std::ostream& out = io::out();
  out << label << ": " << std::flush;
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
        if (!answer.empty()) {
          answer.pop_back();
          out << "\b \b" << std::flush;
        }
        break;
      case KeyKind::Char:
        answer += key.ch;
        out << (masked ? '*' : key.ch) << std::flush;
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
