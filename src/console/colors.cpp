/*
 * Keeps one colour table per layer, each created on first use, and a failure mark composed from
 * the library's.
 */
#include "console/colors.h"

#include "console/escape_codes.h"

namespace vorla::console {
namespace {

std::string g_taskError;

}  // namespace

ColorTable& commandColors() {
  static ColorTable table;
  return table;
}

ColorTable& libraryColors() {
  static ColorTable table;
  return table;
}

void initColors() {
  commandColors() = ColorTable{};
  libraryColors() = ColorTable{};
  if (!escapeCodesOn()) {
    commandColors().blank();
    libraryColors().blank();
  }
  const ColorTable& lib = libraryColors();
  // The mark is a copy of the codes, so blanking the table later leaves it unchanged.
  g_taskError = lib.Red + "KO" + lib.Reset;
}

const std::string& taskError() { return g_taskError; }

}  // namespace vorla::console
