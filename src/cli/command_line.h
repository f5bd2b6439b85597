#pragma once
// The command tree on the parser: the five persistent options (accepted before
// or after the command), the commands of the command table with their aliases and groups,
// the options that answer each command's questions by name (from the command
// table), the parser's own help and completion commands and --version, and
// Execute, which parses and dispatches through the command table.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_table.h"
#include "cli/prologue.h"

namespace vorla::cli {

class CommandLine {
 public:
  // colors: those of the command summaries, taken before the command layer's
  // colours go blank.
  explicit CommandLine(SummaryColors colors);
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // Parses args (without the program name) and runs the chosen command. With
  // no command it prints the banner and the listing and returns. A parse error
  // prints the parser's words on standard error, the error text once more on
  // standard output and ends the process with status 1.
  void Execute(const std::vector<std::string>& args, const CommandEnv& env);

 private:
  // help [command] and completion <shell>.
  void runBuiltin(std::string_view command, const std::vector<std::string>& args);

  struct Parser;
  std::unique_ptr<Parser> parser_;
  SummaryColors colors_;
};

}  // namespace vorla::cli
