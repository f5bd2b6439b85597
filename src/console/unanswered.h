#pragma once
// A question that met the end of the input before it had an answer: no one
// can answer it (no terminal, nothing piped, no option given), and going on
// with a default would make a script believe the run did what it asked.
#include <string>
#include <string_view>

namespace vorla::console {

// Prints "<what>: give --<option> to go on" and ends the process with status 1.
[[noreturn]] void endUnanswered(const std::string& what, std::string_view option);

// Ends as endUnanswered when the input has ended; the question asked just
// before has then no answer. Returns otherwise.
void endIfUnanswered(const std::string& what, std::string_view option);

}  // namespace vorla::console
