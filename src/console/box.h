#pragma once
// The 80-column box lines. render* return the line with its line break; the
// Write* functions print it on io::out().
#include <string>

namespace vorla::console {

inline constexpr int kBoxWidth = 80;

// Spaces for a padding count; zero or negative gives none.
std::string pad(long count);

std::string renderGraphixTop();        // 80 asterisks
std::string renderGraphixBottom();     // the same line
std::string renderGraphixEmptyLine();  // "*", 78 spaces, "*"
std::string renderFinalLine();         // "*", 51 spaces, "*", 26 spaces, "*"

void WriteGraphixTop();
void WriteGraphixBottom();
void WriteGraphixEmptyLine();
void WriteFinalLine();

}  // namespace vorla::console
