#pragma once
// Escape sequences of the terminal widgets. The widgets colour themselves:
// these never come from the blanked colour tables. Each is empty while escape
// codes are off (console/escape_codes.h).
#include "console/escape_codes.h"

namespace vorla::console::ansi {

inline const char* reset() { return escapeCode("\x1b[0m"); }
inline const char* red() { return escapeCode("\x1b[31m"); }
inline const char* yellow() { return escapeCode("\x1b[33m"); }
inline const char* green() { return escapeCode("\x1b[32m"); }
inline const char* cyan() { return escapeCode("\x1b[36m"); }
inline const char* faint() { return escapeCode("\x1b[2m"); }
inline const char* greenBold() { return escapeCode("\x1b[32;1m"); }
inline const char* hideCursor() { return escapeCode("\x1b[?25l"); }
inline const char* showCursor() { return escapeCode("\x1b[?25h"); }
inline const char* eraseLine() { return escapeCode("\r\x1b[2K"); }

// The select list's redraw on a terminal: the only way it can show the moved
// cursor row, so it stays with codes off (NO_COLOR) as well. A list whose
// output is not a terminal never redraws.
inline constexpr const char* kEraseDown = "\x1b[J";

}  // namespace vorla::console::ansi
