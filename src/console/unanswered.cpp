/*
 * Ends a run whose question can get no answer; the hint is flushed before exitProcess, so it is
 * written out ahead of the exit.
 */
#include "console/unanswered.h"

#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"

namespace vorla::console {

void endUnanswered(const std::string& what, std::string_view option) {
  io::out() << util::shownLine(what) << ": give --" << option << " to go on\n" << std::flush;
  exitProcess(1);
}

void endIfUnanswered(const std::string& what, std::string_view option) {
  if (io::inputEnded()) endUnanswered(what, option);
}

}  // namespace vorla::console
