/*
 * Asks through promptText and compares the whole answer; a refusal leaves by the exception that
 * exitProcess throws, unwinding the callers.
 */
#include "console/confirm.h"

#include "console/io.h"
#include "console/process_exit.h"
#include "console/prompt.h"

namespace vorla::console {

bool askConfirm(const std::string& question) { return promptText(question + " [y/N]") == "y"; }

void confirmOrBye(const std::string& question) {
  if (askConfirm(question)) return;
  io::out() << "\nBye\n\n";
  exitProcess(0);
}

}  // namespace vorla::console
