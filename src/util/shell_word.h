#pragma once
// Texts written as words of a command line that a shell reads back byte for
// byte: a POSIX shell's (bash, zsh) and PowerShell's.
#include <string>
#include <string_view>

namespace vorla {

// Always in single quotes; a quote inside is written as '\''.
std::string shellQuoted(std::string_view text);

// As it stands when the shell would read it back unchanged (letters, digits
// and _@%+=:,./-), in single quotes otherwise; the empty text gives ''. A text
// that holds a control character (C0, DEL, C1) or a byte that is no part of a
// UTF-8 character is written $'...', each such byte as \xHH, so that nothing
// raw reaches the terminal and the shell still reads back every byte.
std::string shellWord(std::string_view text);

// The same for PowerShell (7.3 on, which hands a native program its arguments
// as written): as it stands when it starts with a letter and holds only
// letters, digits and _.-; in single quotes otherwise (a quote, or one of the
// typographic single quotes PowerShell takes for one, doubled); with a control
// character in double quotes, each control as a backtick escape (`n, `t) or
// $([char]0xHH), and `, $ and the double quotes escaped by a backtick.
std::string powerShellWord(std::string_view text);

// The shells a command line is written for.
enum class CommandShell { Posix, PowerShell };
std::string commandWord(std::string_view text, CommandShell shell);

}  // namespace vorla
