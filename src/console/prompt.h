#pragma once
// Free-text prompts. "<label>: " is printed and the answer is
// typed on the same line; Enter ends it, Backspace erases. Key bytes come from
// io::keys() (raw mode only on a terminal), so answers can also be piped in.
// The program echoes the typed characters itself (the terminal is in raw mode),
// also when the answers are piped, so a transcript shows what was answered.
// Ctrl-C and the end of the input end the prompt with a line break.
#include <string>

namespace vorla::console {

// Echoed prompt; an interrupted (Ctrl-C) or ended input gives "".
std::string promptText(const std::string& label);
// Like promptText, but each typed character is shown as "*".
std::string promptPassword(const std::string& label);

}  // namespace vorla::console
