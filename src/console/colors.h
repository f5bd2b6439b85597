#pragma once
// The two colour tables (the command layer's and the shared library's) and the
// failure mark. Both tables start with the ANSI codes; the command layer's is
// blanked at start-up once the command summaries are composed, the library's
// by every Header and Footer call, so at run time both yield empty texts.
#include <string>

namespace vorla::console {

struct ColorTable {
  std::string Reset = "\x1b[0m";
  std::string Red = "\x1b[31m";
  std::string Green = "\x1b[32m";
  std::string Yellow = "\x1b[33m";
  std::string Blue = "\x1b[34m";
  std::string Purple = "\x1b[35m";
  std::string Cyan = "\x1b[36m";
  std::string Gray = "\x1b[37m";
  std::string White = "\x1b[97m";

  void blank() { *this = ColorTable{"", "", "", "", "", "", "", "", ""}; }
};

ColorTable& commandColors();
ColorTable& libraryColors();

// Sets both tables to their initial codes (blank while escape codes are off)
// and composes taskError from the library's table (Red, "KO", Reset). Called
// once at start-up, before blanking.
void initColors();
// The red "KO" mark; stays coloured after the blanking.
const std::string& taskError();

}  // namespace vorla::console
