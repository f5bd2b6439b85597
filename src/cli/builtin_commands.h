#pragma once
// The parser's own commands and options, beside the commands of the command
// table: help, completion and --version. The completion scripts are built from
// the command table and the persistent options, so they never drift from them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorla::cli {

struct PersistentOption {
  char shortName;
  std::string_view name;
  std::string_view help;
  bool takesValue;
};

// The five persistent options, plus help, in listing order.
const std::vector<PersistentOption>& persistentOptions();

struct BuiltinCommand {
  std::string_view name;
  std::string_view summary;
};
// help and completion, listed under the additional commands.
const std::vector<BuiltinCommand>& builtinCommands();

inline constexpr std::string_view kCompletionShells[] = {"bash", "zsh", "fish", "powershell"};

// "vorlasdk version 25050902".
std::string versionLine();

// The completion script for one of kCompletionShells; nullopt for another name.
std::optional<std::string> completionScript(std::string_view shell);

// A word the shell completes after "vorlasdk": a command name or alias, with the
// summary text shown by the shells that describe their candidates.
struct CompletionWord {
  std::string word;
  std::string description;
};
std::vector<CompletionWord> completionCommands();

}  // namespace vorla::cli
