/*
 * Composes the rows of an asterisk box as strings, which the Write functions send unchanged to
 * io::out(). Each render result carries its own line break.
 */
#include "console/box.h"

#include "console/io.h"

namespace vorla::console {

// The test comes before the cast because a negative count would become an enormous size_t.
std::string pad(long count) { return count > 0 ? std::string(static_cast<size_t>(count), ' ') : ""; }

std::string renderGraphixTop() { return std::string(kBoxWidth, '*') + "\n"; }
std::string renderGraphixBottom() { return renderGraphixTop(); }
// The two border asterisks take 2 of the 80 columns, leaving 78 spaces.
std::string renderGraphixEmptyLine() { return "*" + pad(kBoxWidth - 2) + "*\n"; }
// The inner asterisk stands in column 53 and closes the footer's left column.
std::string renderFinalLine() { return "*" + pad(51) + "*" + pad(26) + "*\n"; }

void WriteGraphixTop() { io::out() << renderGraphixTop(); }
void WriteGraphixBottom() { io::out() << renderGraphixBottom(); }
void WriteGraphixEmptyLine() { io::out() << renderGraphixEmptyLine(); }
void WriteFinalLine() { io::out() << renderFinalLine(); }

}  // namespace vorla::console
