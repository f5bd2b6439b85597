/*
 * Builds the bash, zsh, fish and PowerShell completion scripts as text from the command table, the
 * persistent options and the list of shells. Small helpers quote, join and collect the words, and
 * one function per shell pastes them into a fixed script. The same collector yields both the
 * options to offer and the options whose next word is a value, which the bash and PowerShell
 * scripts step over while they look for the command word. Bash, zsh and fish offer an answer
 * option only after a command that has it; PowerShell offers those of all commands at once.
 */
#include "cli/completion_scripts.h"

#include <algorithm>

#include "cli/builtin_commands.h"
#include "cli/command_table.h"
#include "util/shell_word.h"

namespace vorla::cli {
namespace {

// Single quotes serve sh, zsh and fish alike.
std::string shQuoted(std::string_view text) { return shellQuoted(text); }

// Inside PowerShell single quotes nothing is expanded and a quote is written twice, so "it's"
// becomes 'it''s'. The shell quoting above does not fit here, hence a function of its own.
std::string psQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// The separator goes in only once there is text before it: "a" and "b" with "|" give "a|b", and an
// empty list gives an empty string.
std::string joined(const std::vector<std::string>& words, const std::string& separator) {
  std::string text;
  for (const auto& word : words) text += (text.empty() ? "" : separator) + word;
  return text;
}

std::vector<std::string> commandWords() {
  std::vector<std::string> words;
  for (const auto& entry : completionCommands()) words.push_back(entry.word);
  return words;
}

// True when the word after the option belongs to it. The scripts use this to skip that word or to
// ask for a value, so a new AnswerKind that takes a value must be added here.
bool takesValue(const AnswerOption& option) {
  return option.kind == AnswerKind::Value || option.kind == AnswerKind::Values;
}

// The spellings of one answer option: "--name", and "--no-name" where it answers no.
std::vector<std::string> answerSpellings(const AnswerOption& option) {
  // The two leading dashes are relied on: fishCompletion cuts off exactly two characters to get
  // the bare long name.
  std::vector<std::string> words{"--" + std::string(option.name)};
  if (option.kind == AnswerKind::YesNo) words.push_back("--no-" + std::string(option.name));
  return words;
}

// The answer options of every command, once each, in table order.
std::vector<const AnswerOption*> answerOptions() {
  // The pointers refer to elements inside the command table, so they hold only while that table
  // stays unchanged. When several commands share an option name, the first one in table order
  // supplies the kind and the help text for all of them.
  std::vector<const AnswerOption*> options;
  for (const auto& spec : commandTable())
    for (const auto& option : spec.answers)
      if (std::none_of(options.begin(), options.end(),
                       [&](const AnswerOption* o) { return o->name == option.name; }))
        options.push_back(&option);
  return options;
}

// The command's name and alias as one shell pattern ("promote|pro").
std::string namePattern(const CommandSpec& spec) {
  // An alias equal to the name is left out, since it would only repeat the same pattern.
  std::string pattern(spec.name);
  if (!spec.alias.empty() && spec.alias != spec.name) pattern += "|" + std::string(spec.alias);
  return pattern;
}

// Every spelling of the options, "--version" included, and with answers those
// of every command; with values: only those taking one.
std::vector<std::string> optionWords(bool onlyWithValue, bool withAnswers = true) {
  // Persistent options come first, each as its short and then its long spelling. The callers join
  // the result with spaces, commas or "|", so each element has to be one bare word.
  std::vector<std::string> words;
  for (const auto& option : persistentOptions()) {
    if (onlyWithValue && !option.takesValue) continue;
    words.push_back(std::string("-") + option.shortName);
    words.push_back(std::string("--").append(option.name));
  }
  // It takes no value, so it must stay out of the list that makes the scripts skip the following
  // word.
  if (!onlyWithValue) words.push_back("--version");
  // Bash leaves the answers out of its general candidates, because bashAnswerCases adds them per
  // command.
  if (!withAnswers) return words;
  for (const AnswerOption* option : answerOptions()) {
    if (onlyWithValue && !takesValue(*option)) continue;
    for (auto& word : answerSpellings(*option)) words.push_back(std::move(word));
  }
  return words;
}

std::string shellWords() {
  std::vector<std::string> shells(std::begin(kCompletionShells), std::end(kCompletionShells));
  return joined(shells, " ");
}

}  // namespace

// bash: the answer options each command adds to the candidates.
std::string bashAnswerCases() {
  // Produces one case branch per command that has answers. A row "promote" with alias "pro" and
  // the options "cluster" (Value) and "yes" (Yes) gives the pattern promote|pro and appends
  // --cluster --yes to the options.
  std::string cases;
  for (const auto& spec : commandTable()) {
    if (spec.answers.empty()) continue;
    std::vector<std::string> words;
    for (const auto& option : spec.answers)
      for (auto& word : answerSpellings(option)) words.push_back(std::move(word));
    // The space in front of the joined words keeps the first one apart from the last word already
    // in $options.
    cases += "      " + namePattern(spec) + ") options+=" + shQuoted(" " + joined(words, " ")) + " ;;\n";
  }
  return cases;
}

std::string bashCompletion() {
  // Joined with "|" because it serves as a case pattern, once for the words before the cursor and
  // once for the word just before it. Unlike the candidates, it includes the answer options that
  // take a value; otherwise their values could be mistaken for the command.
  const std::string valueOptions = joined(optionWords(true), "|");
  // The loop in the script finds the command as the first word that is neither an option nor an
  // option's value: in "vorlasdk -t abc promote --" it meets -t, steps over abc and settles on
  // promote. Right after a value option the function returns with an empty COMPREPLY, so nothing
  // is proposed for the value. The answer cases must run before compgen, which reads the $options
  // they extend.
  return "# bash completion for vorlasdk: source it, or save it as\n"
         "# /usr/share/bash-completion/completions/vorlasdk\n"
         "_vorlasdk() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  local commands=" + shQuoted(joined(commandWords(), " ")) + "\n"
         "  local options=" + shQuoted(joined(optionWords(false, false), " ")) + "\n"
         "  local i word command=\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    word=${COMP_WORDS[i]}\n"
         "    case $word in\n"
         "      " + valueOptions + ") ((i++)) ;;\n"
         "      -*) ;;\n"
         "      *) [[ -z $command ]] && command=$word ;;\n"
         "    esac\n"
         "  done\n"
         "  COMPREPLY=()\n"
         "  case $prev in\n"
         "    " + valueOptions + ") return 0 ;;\n"
         "  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    case $command in\n" + bashAnswerCases() +
         "    esac\n"
         "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
         "  elif [[ -z $command || $command == help ]]; then\n"
         "    COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
         "  elif [[ $command == completion ]]; then\n"
         "    COMPREPLY=($(compgen -W " + shQuoted(shellWords()) + " -- \"$cur\"))\n"
         "  fi\n"
         "}\n"
         "complete -F _vorlasdk vorlasdk\n";
}

// zsh: the answer options of each command that has them, after its name.
std::string zshAnswerCases() {
  // These branches land inside the script's "case $line[1]", after those for help and completion,
  // and each calls _arguments again with the options of that one command.
  std::string cases;
  for (const auto& spec : commandTable()) {
    if (spec.answers.empty()) continue;
    cases += "        " + namePattern(spec) + ") _arguments";
    for (const auto& option : spec.answers) {
      std::string help;
      // In an _arguments specification the brackets enclose the description and a colon starts the
      // next field, so all three are escaped in the help text.
      for (char c : option.help) help += (c == '[' || c == ']' || c == ':') ? std::string("\\") + c : std::string(1, c);
      for (const auto& word : answerSpellings(option)) {
        // A leading "*" lets the option be given more than once. A Values option "container" with
        // help "name" ends up as *--container[name]:container: while a YesNo option yields two
        // entries with the same help.
        std::string spec_ = (takesValue(option) && option.kind == AnswerKind::Values ? "*" : "") + word +
                            "[" + help + "]";
        // The part between the colons is the message shown for the value; nothing follows the
        // second colon, so no values are proposed.
        if (takesValue(option)) spec_ += ":" + std::string(option.name) + ":";
        cases += " " + shQuoted(spec_);
      }
    }
    cases += " ;;\n";
  }
  return cases;
}

std::string zshCompletion() {
  std::string commands;
  for (const auto& entry : completionCommands()) {
    // _describe expects word:description, which is why colons within the description are escaped.
    std::string described = entry.word + ":";
    for (char c : entry.description) described += c == ':' ? std::string("\\:") : std::string(1, c);
    commands += "    " + shQuoted(described) + "\n";
  }
  std::string options;
  for (const auto& option : persistentOptions()) {
    const std::string s = std::string("-") + option.shortName;
    const std::string l = std::string("--").append(option.name);
    // [help] and, for an option with a value, :name: (the value is not completed).
    std::string spec = "[";
    spec.append(option.help).append("]");
    if (option.takesValue) spec.append(":").append(option.name).append(":");
    // For -t and --token this writes '(-t --token)'{-t,--token} and then the quoted specification.
    // The parenthesised list stops zsh from offering one spelling after the other was used. The
    // braces must stay outside the quotes, or zsh would not expand them into two entries. The
    // closing backslash continues the _arguments command on the next line.
    options.append("    '(").append(s).append(" ").append(l).append(")'{").append(s).append(",");
    options.append(l).append("}").append(shQuoted(spec)).append(" \\\n");
  }
  // The script's _arguments call does not complete positions itself but sets $state: "command" for
  // the first word, "argument" for the later ones, where $line[1] holds the command. curcontext is
  // made local because -C changes it. The test at the end tells the two ways of loading apart:
  // autoloaded from $fpath the function runs at once, sourced it is registered with compdef.
  return "#compdef vorlasdk\n"
         "# zsh completion for vorlasdk: save it as _vorlasdk in a directory of $fpath,\n"
         "# or source it after compinit.\n"
         "_vorlasdk() {\n"
         "  local -a commands\n"
         "  commands=(\n" + commands + "  )\n"
         "  local curcontext=$curcontext state line\n"
         "  _arguments -C \\\n" + options +
         "    '--version[print the client version]' \\\n"
         "    '1: :->command' \\\n"
         "    '*:: :->argument'\n"
         "  case $state in\n"
         "    command) _describe -t commands 'vorlasdk command' commands ;;\n"
         "    argument)\n"
         "      case $line[1] in\n"
         "        help) _describe -t commands 'vorlasdk command' commands ;;\n"
         "        completion) _values shell " + shellWords() + " ;;\n" + zshAnswerCases() +
         "      esac ;;\n"
         "  esac\n"
         "}\n"
         "if [[ $zsh_eval_context[-1] == loadautofunc ]]; then\n"
         "  _vorlasdk \"$@\"\n"
         "else\n"
         "  compdef _vorlasdk vorlasdk\n"
         "fi\n";
}

// Fish needs no function of its own: each line declares one candidate, with -n giving the
// condition under which it is offered. The -f at the top turns off file names, and -x marks an
// option that requires a value.
std::string fishCompletion() {
  std::string script =
      "# fish completion for vorlasdk: save it as ~/.config/fish/completions/vorlasdk.fish\n"
      "complete -c vorlasdk -f\n";
  for (const auto& option : persistentOptions())
    script += std::string("complete -c vorlasdk -s ") + option.shortName + " -l " +
              std::string(option.name) + (option.takesValue ? " -x" : "") + " -d " +
              shQuoted(option.help) + "\n";
  script += "complete -c vorlasdk -l version -d 'print the client version'\n";
  for (const auto& entry : completionCommands())
    script += "complete -c vorlasdk -n __fish_use_subcommand -a " + shQuoted(entry.word) +
              " -d " + shQuoted(entry.description) + "\n";
  for (const AnswerOption* option : answerOptions()) {
    // Collects the names and aliases of all commands that share this option, so a single
    // declaration covers them, for example "__fish_seen_subcommand_from promote pro".
    std::string commands;
    for (const auto& spec : commandTable())
      if (std::any_of(spec.answers.begin(), spec.answers.end(),
                      [&](const AnswerOption& o) { return o.name == option->name; })) {
        commands += " " + std::string(spec.name);
        if (!spec.alias.empty() && spec.alias != spec.name) commands += " " + std::string(spec.alias);
      }
    // The -l switch wants the long name without dashes, so "--no-x" is passed as "no-x".
    for (const auto& word : answerSpellings(*option))
      script += "complete -c vorlasdk -n " + shQuoted("__fish_seen_subcommand_from" + commands) +
                " -l " + word.substr(2) + (takesValue(*option) ? " -x" : "") + " -d " +
                shQuoted(option->help) + "\n";
  }
  script += "complete -c vorlasdk -n '__fish_seen_subcommand_from help' -a " +
            shQuoted(joined(commandWords(), " ")) + "\n";
  script += "complete -c vorlasdk -n '__fish_seen_subcommand_from completion' -a " +
            shQuoted(shellWords()) + "\n";
  return script;
}

// The generated block finds the command much as the bash one does, by skipping options and their
// values. Its comparisons use the case-sensitive operators, so words count only in their exact
// spelling.
std::string powershellCompletion() {
  std::string commands;
  for (const auto& entry : completionCommands())
    commands += "        @(" + psQuoted(entry.word) + ", " + psQuoted(entry.description) + ")\n";
  std::vector<std::string> options, valueOptions, shells;
  for (const auto& word : optionWords(false)) options.push_back(psQuoted(word));
  for (const auto& word : optionWords(true)) valueOptions.push_back(psQuoted(word));
  // A pair of candidate and tooltip; a shell's name serves as both.
  for (auto shell : kCompletionShells) shells.push_back("@(" + psQuoted(shell) + ", " + psQuoted(shell) + ")");
  // While a word is being typed it is itself among the command's elements, so SkipLast drops it,
  // or a half-typed word would be taken for the command. The unary comma in front of @($_, $_)
  // keeps each option's pair together in the pipeline, which would otherwise unroll it into single
  // strings.
  return "# PowerShell completion for vorlasdk: dot-source it, or add it to your profile.\n"
         "Register-ArgumentCompleter -Native -CommandName 'vorlasdk' -ScriptBlock {\n"
         "    param($wordToComplete, $commandAst, $cursorPosition)\n"
         "    $commands = @(\n" + commands + "    )\n"
         "    $options = @(" + joined(options, ", ") + ")\n"
         "    $valueOptions = @(" + joined(valueOptions, ", ") + ")\n"
         "    $words = @($commandAst.CommandElements | Select-Object -Skip 1 | ForEach-Object { $_.ToString() })\n"
         "    if ($wordToComplete) { $words = @($words | Select-Object -SkipLast 1) }\n"
         "    $command = $null; $skip = $false\n"
         "    foreach ($word in $words) {\n"
         "        if ($skip) { $skip = $false; continue }\n"
         "        if ($valueOptions -ccontains $word) { $skip = $true; continue }\n"
         "        if ($word.StartsWith('-')) { continue }\n"
         "        if (-not $command) { $command = $word }\n"
         "    }\n"
         "    if ($wordToComplete.StartsWith('-')) { $candidates = @($options | ForEach-Object { ,@($_, $_) }) }\n"
         "    elseif (-not $command -or $command -ceq 'help') { $candidates = $commands }\n"
         "    elseif ($command -ceq 'completion') { $candidates = @(" + joined(shells, ", ") + ") }\n"
         "    else { return }\n"
         "    foreach ($candidate in $candidates) {\n"
         "        if ($candidate[0] -clike \"$wordToComplete*\") {\n"
         "            [System.Management.Automation.CompletionResult]::new($candidate[0], $candidate[0], 'ParameterValue', $candidate[1])\n"
         "        }\n"
         "    }\n"
         "}\n";
}

}  // namespace vorla::cli
