#pragma once
// What a person reads in captured output: spinner frames and log stamps taken
// out, so tests compare the text itself. Plain scanning, no std::regex (GCC 12
// warns inside <regex> when the sanitizers are on).
#include <string>

namespace vorla::test {

// Removes the spinner's frames ("\r" ESC[2K with or without the "Waiting: "
// bar) and its cursor hide/show codes; with `carriageReturns` also every
// remaining "\r".
std::string withoutSpinnerFrames(const std::string& out, bool carriageReturns = false);

// The length of the log stamp "yyyy/mm/dd hh:mm:ss " at the start of `line`,
// or 0 when the line does not start with one.
size_t logStampLength(const std::string& line);

}  // namespace vorla::test
