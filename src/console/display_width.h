#pragma once
// How much room a drawn line takes on the terminal, so a widget that redraws
// in place moves the cursor up over exactly the lines it used.
#include <cstddef>
#include <string_view>

namespace vorla::console {

// Columns the text takes when printed from the start of a line: one per code
// point, two for wide East-Asian characters and emoji, none for combining
// marks and for the escape sequences (CSI) the widgets colour themselves with;
// a tab moves on to the next multiple of 8. Meant for one line (no line feed).
size_t displayColumns(std::string_view text);

// Terminal lines the text takes once printed and followed by a line feed, on a
// terminal `columns` wide that wraps long lines: every line feed inside starts
// a new one. With columns 0 (width unknown) each line counts once.
size_t terminalLines(std::string_view text, size_t columns);

}  // namespace vorla::console
