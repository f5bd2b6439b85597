#pragma once
// Whether the program's output carries escape codes (colours, cursor moves),
// decided once for the process, and the filter that leaves them out. Output
// that no person reads carries none: standard output is not a terminal, or
// NO_COLOR is set. The widgets and tables compose their codes as always; the
// filter on standard output drops what the decision excludes, so every code
// path (summaries, failure mark, lists, spinner) follows the one decision.
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace vorla::console {

enum class EscapeCodes {
  All,        // a terminal, or CLICOLOR_FORCE: output byte for byte as composed
  NoColours,  // NO_COLOR on a terminal: colours go, cursor moves stay so lists redraw in place
  None,       // not a terminal: no escape sequence at all
};

// The rules: CLICOLOR_FORCE set to anything but "" or "0" gives All; otherwise
// a non-empty NO_COLOR gives NoColours on a terminal; otherwise a terminal gives
// All and anything else None. Null pointers are unset variables.
EscapeCodes escapeCodesFor(const char* noColor, const char* cliColorForce, bool terminal);
// The decision for this process: its environment and its standard output.
EscapeCodes processEscapeCodes();

// Passes text on to `target`, leaving out the escape sequences that `mode`
// excludes. Sequences split across writes are recognised.
class EscapeFilterBuf : public std::streambuf {
 public:
  EscapeFilterBuf(std::streambuf* target, EscapeCodes mode) : target_(target), mode_(mode) {}

 protected:
  int overflow(int c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  void feed(char c, std::string& passed);

  std::streambuf* target_;
  EscapeCodes mode_;
  std::string pending_;  // an escape sequence not yet complete
};

// Puts the filter between `stream` and its buffer while it lives; does nothing
// when the mode is All, so terminal output is untouched.
class EscapeFilterGuard {
 public:
  EscapeFilterGuard(std::ostream& stream, EscapeCodes mode);
  ~EscapeFilterGuard();
  EscapeFilterGuard(const EscapeFilterGuard&) = delete;
  EscapeFilterGuard& operator=(const EscapeFilterGuard&) = delete;

 private:
  std::ostream& stream_;
  std::streambuf* saved_ = nullptr;
  std::unique_ptr<EscapeFilterBuf> filter_;
};

}  // namespace vorla::console
