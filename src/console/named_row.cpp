#include "console/named_row.h"

#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"

namespace vorla::console {

size_t namedRowOrEnd(const SelectList& list, std::string_view noun, const std::string& name,
                     size_t firstNamed) {
  for (size_t row = firstNamed; row < list.rows.size(); ++row)
    if (list.rows[row].shown == name) return row;
  std::string available;
  for (size_t i = firstNamed; i < list.rows.size(); ++i)
    available += (available.empty() ? "" : ", ") + list.rows[i].shown;
  io::out() << "No " << noun << " named '" << util::shownLine(name)
            << "'. Available: " << util::shownLine(available) << "\n" << std::flush;
  exitProcess(1);
}

}  // namespace vorla::console
