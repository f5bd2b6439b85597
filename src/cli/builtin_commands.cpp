/*
 * Holds the commands and options beside the command table and supplies the shell completion with
 * its words and scripts. The two lists are built on first use and shared by reference afterwards.
 */
#include "cli/builtin_commands.h"

#include "cli/command_table.h"
#include "cli/completion_scripts.h"

namespace vorla::cli {

// CommandLine registers its options separately, so an option added here must be added there too.
const std::vector<PersistentOption>& persistentOptions() {
  static const std::vector<PersistentOption> options = {
      {'c', "canary", "canary mode on", false}, {'h', "help", "help for the command", false},
      {'j', "JobID", "JobID", true},            {'s', "secret", "Secret file", true},
      {'t', "token", "Token", true},            {'v', "verbose", "verbose output", false},
  };
  return options;
}

const std::vector<BuiltinCommand>& builtinCommands() {
  static const std::vector<BuiltinCommand> commands = {
      {"completion", "Print the shell completion script (bash, zsh, fish, powershell)"},
      {"help", "Show the help of the program or of one command"},
  };
  return commands;
}

std::string versionLine() { return std::string("vorlasdk version ") + kClientVersion; }

std::vector<CompletionWord> completionCommands() {
  std::vector<CompletionWord> words;
  for (const auto& spec : commandTable()) {
    // The description without the leading spaces that align it after the short name.
    std::string_view text = spec.description;
    // For an empty or blank text find_first_not_of gives npos; min cuts that to the size, so
    // remove_prefix never gets more than the text holds.
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    words.push_back({std::string(spec.name), std::string(text)});
    // An alias equal to the name, as with "up", would otherwise be offered twice.
    if (!spec.alias.empty() && spec.alias != spec.name)
      words.push_back({std::string(spec.alias), std::string(text)});
  }
  for (const auto& builtin : builtinCommands())
    words.push_back({std::string(builtin.name), std::string(builtin.summary)});
  return words;
}

// The shell name is compared exactly, case included.
std::optional<std::string> completionScript(std::string_view shell) {
  if (shell == "bash") return bashCompletion();
  if (shell == "zsh") return zshCompletion();
  if (shell == "fish") return fishCompletion();
  if (shell == "powershell") return powershellCompletion();
  return std::nullopt;
}

}  // namespace vorla::cli
