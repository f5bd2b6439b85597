/*
 * Lays the program name, version, command name and description out in a seven-line box. Colour
 * codes take no columns, so padding is computed from the uncoloured text.
 */
#include "console/header.h"

#include "console/box.h"
#include "console/colors.h"
#include "console/io.h"

namespace vorla::console {

namespace {

// Signed, so that a text longer than its room gives a negative padding, which pad() turns into
// none.
long len(const std::string& s) { return static_cast<long>(s.size()); }

}  // namespace

std::string renderHeader(const std::string& nome, const std::string& descr,
                         const std::string& qzToolVers) {
  const ColorTable& c = libraryColors();
  // The title pads to column 79 and closes in column 80; the padding counts
  // only the visible characters.
  const std::string titleText = "*" + pad(19) + "vorlasdk" + " > " + qzToolVers + " - " + nome;
  // With version "1.2.0" and name "deploy" the visible text is 45 characters, so 34 spaces follow.
  std::string title = "*" + pad(19) + c.Yellow + "vorlasdk" + c.Reset + " > " + qzToolVers +
                      " - " + c.Blue + nome + c.Reset + pad(79 - len(titleText)) + "*\n";
  // The border and indent use 20 of the 79 columns, which leaves 59 for the description.
  std::string description =
      "*" + pad(19) + c.White + descr + c.Reset + pad(59 - len(descr)) + "*\n";
  return renderGraphixTop() + renderGraphixEmptyLine() + title + renderGraphixEmptyLine() +
         description + renderGraphixEmptyLine() + renderGraphixBottom();
}

void Header(const std::string& nome, const std::string& descr, const std::string& qzToolVers) {
  libraryColors().blank();
  io::out() << renderHeader(nome, descr, qzToolVers);
}

}  // namespace vorla::console
