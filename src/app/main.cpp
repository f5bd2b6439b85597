// Entry point: runs one command, then ends the process through the one exit path.
#include <iostream>

#include "console/io.h"
#include "console/process_exit.h"

int main(int /*argc*/, char** /*argv*/) {
  int status = 0;
  try {
    vorla::io::out() << "vorlasdk\n";
  } catch (const vorla::ProcessExit& e) {
    status = e.status;
  }
  vorla::runExitHooks();
  return status;
}
