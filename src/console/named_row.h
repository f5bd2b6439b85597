#pragma once
// A row of a selection list named by its shown field, as an answer given on
// the command line names it.
#include <cstddef>
#include <string>
#include <string_view>

#include "console/select_list.h"

namespace vorla::console {

// The row from firstNamed on whose shown field is exactly name. Without one:
// prints "No <noun> named '<name>'. Available: <shown fields>" and ends the
// process with status 1. A name that several rows show picks none: prints
// "'<name>' names 2 <nouns>: rows 1 and 3, which no name tells apart" and
// ends the process with status 1.
size_t namedRowOrEnd(const SelectList& list, std::string_view noun, const std::string& name,
                     size_t firstNamed = 0);

// "'<name>' names 2 <nouns>" when more than one row from firstNamed shows the
// name; "" otherwise.
std::string sharedNameText(const SelectList& list, std::string_view noun, const std::string& name,
                           size_t firstNamed = 0);

}  // namespace vorla::console
