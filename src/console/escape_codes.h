#pragma once
// Whether the program writes escape codes (colours, cursor codes), decided once
// at start-up. Output that no person reads carries none: standard output is not
// a terminal, or NO_COLOR is set. Every writer of a code asks escapeCodesOn()
// (the colour tables, the widgets' codes in console/ansi.h, the spinner), so
// bytes the program passes through as received (a deployment log, the download
// server's log) are never touched.

namespace vorla::console {

// The rules: CLICOLOR_FORCE set to anything but "" or "0" turns codes on;
// otherwise they are on only on a terminal with NO_COLOR unset or empty.
// Null pointers are unset variables.
bool escapeCodesFor(const char* noColor, const char* cliColorForce, bool terminal);

// Decides for this process from its environment and io::outputIsTerminal().
void decideEscapeCodes();
// The decision; on until decided, so in-process callers see the codes as composed.
bool escapeCodesOn();
// Sets the decision (tests); returns the previous one.
bool setEscapeCodes(bool on);

// `code` when codes are on, "" when off.
inline const char* escapeCode(const char* code) { return escapeCodesOn() ? code : ""; }

}  // namespace vorla::console
