/*
 * Turns findings into the lines the doctor prints, passing each text and remedy through shownLine
 * first. The functions only build strings and keep no state; printing and counting failures are
 * left to the caller.
 */
#include "doctor/finding.h"

#include "console/ansi.h"
#include "util/sanitize.h"

namespace vorla::doctor {

std::string renderFindings(const Findings& findings) {
  namespace ansi = console::ansi;
  std::string out;
  for (const auto& f : findings) {
    // Texts may carry what a server or a file said: control characters are shown, not obeyed.
    const std::string text = util::shownLine(f.text);
    switch (f.outcome) {
      // The continue goes on to the next finding and so skips the remedy below; the other two
      // cases only leave the switch.
      case Outcome::Passed: out += "✅ " + text + "\n"; continue;
      case Outcome::Failed: out += std::string("❌ ") + ansi::red() + text + ansi::reset() + "\n"; break;
      case Outcome::NotChecked: out += "➖ " + text + "\n"; break;
    }
    if (!f.remedy.empty())
      out += std::string("   → ") + ansi::yellow() + util::shownLine(f.remedy) + ansi::reset() + "\n";
  }
  return out;
}

std::string renderTitle(const std::string& title) { return "\n" + title + "\n"; }

std::string renderSummary(size_t failed) {
  if (failed == 0) return "\nEvery check passed.\n";
  return "\n" + std::to_string(failed) + (failed == 1 ? " check failed" : " checks failed") +
         ": see the lines marked ❌.\n";
}

}  // namespace vorla::doctor
