// Entry point: sets up the console and the command tree, runs one command,
// then ends the process through the one exit path.
#include <exception>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/command_table.h"
#include "cli/prologue.h"
#include "console/colors.h"
#include "console/escape_codes.h"
#include "console/interrupt_watcher.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "platform/signals.h"
#include "session/environment.h"

int main(int argc, char** argv) {
  using namespace vorla;
  // Before any thread exists, so that only the Ctrl-C watcher receives them.
  platform::blockTerminationSignals();
  // Output that no person reads (a file, a pipe, NO_COLOR) carries no escape codes.
  console::decideEscapeCodes();
  int status = 0;
  try {
    // Colour tables and the red failure mark, then the colours of the
    // summaries, then the command layer's colours go blank for the rest of the run.
    console::initColors();
    console::ColorTable& colors = console::commandColors();
    cli::SummaryColors summaryColors{colors.Yellow, colors.Reset};
    colors.blank();
    cli::CommandLine commandLine(std::move(summaryColors));

    // The environment file fills Host and Env before the command line is parsed.
    GetEnviroFile();

    commandLine.Execute(std::vector<std::string>(argv + 1, argv + argc), cli::realCommandEnv());
  } catch (const ProcessExit& e) {
    status = e.status;
  } catch (const std::exception& e) {
    io::err() << "Error: " << e.what() << "\n";
    status = 1;
  }
  console::stopInterruptWatcher();
  runExitHooks();
  return status;
}
