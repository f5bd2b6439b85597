/*
 * Builds the parser from the command table, reads the arguments and runs the chosen command or
 * prints help. The constructor registers one subcommand per table entry and binds its options to
 * storage in Parser; Execute parses, which fills that storage, and then looks for the command that
 * was used. The vectors commands, args and answers run parallel to the table, so one index serves
 * all of them. Answer options reach the command gathered in one Answers object.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <optional>

#include "cli/builtin_commands.h"
#include "cli/help.h"
#include "console/io.h"
#include "console/process_exit.h"

namespace vorla::cli {

namespace {

// Where the parser puts what one answer option was given.
struct AnswerSlot {
  const AnswerOption* option = nullptr;
  std::vector<std::string> values;
  bool yes = false;
  bool no = false;
};

// The parser binds to the slot's fields by reference and writes to them during the parse, so the
// slot has to stay where it is from here on.
void addAnswerOption(CLI::App& command, AnswerSlot& slot) {
  const AnswerOption& option = *slot.option;
  const std::string name = "--" + std::string(option.name);
  const std::string help(option.help);
  // A value is taken as it stands: the parser would otherwise read one in
  // brackets ("[legacy]", "[a,b]") as a list and give its items, or nothing.
  switch (option.kind) {
    case AnswerKind::Value:
      command.add_option(name, slot.values, help)->expected(1)->allow_extra_args(false);
      break;
    // Each use takes one value and the uses add up: for an option x, --x a --x b gives both, while
    // in --x a b the b becomes a positional argument.
    case AnswerKind::Values: command.add_option(name, slot.values, help)->allow_extra_args(false); break;
    case AnswerKind::YesNo:
      // Registers the --no- form, then goes on to the next case for the plain form, so each writes
      // its own flag.
      command.add_flag("--no-" + std::string(option.name), slot.no, "");
      [[fallthrough]];
    case AnswerKind::Yes: command.add_flag(name, slot.yes, help); break;
  }
}

// The answers given to the command, and how it is typed again: its name and
// the canary switch, which changes the job (never the secret or the token).
choosers::Answers givenAnswers(const CommandSpec& spec, const Options& options,
                               const std::vector<AnswerSlot>& slots) {
  choosers::Answers answers(std::string(spec.name) + (options.Canary ? " --canary" : ""));
  for (const auto& slot : slots) {
    for (const auto& value : slot.values) answers.give(slot.option->name, value);
    // With both forms given, yes wins; with neither, nothing is recorded.
    if (slot.yes) answers.give(slot.option->name, std::string(choosers::kAnswerYes));
    else if (slot.no) answers.give(slot.option->name, std::string(choosers::kAnswerNo));
  }
  return answers;
}

}  // namespace

struct CommandLine::Parser {
  CLI::App app{"vorlasdk", "vorlasdk"};
  Options options;
  bool help = false;
  bool version = false;
  CLI::App* helpCommand = nullptr;        // vorlasdk help [command]
  CLI::App* completionCommand = nullptr;  // vorlasdk completion <shell>
  std::vector<std::string> builtinArgs;
  std::vector<CLI::App*> commands;             // in table order
  std::vector<std::vector<std::string>> args;  // positional arguments per command
  std::vector<std::vector<AnswerSlot>> answers;  // answer options per command
};

CommandLine::CommandLine(SummaryColors colors)
    : parser_(std::make_unique<Parser>()), colors_(std::move(colors)) {
  Parser& p = *parser_;
  CLI::App& app = p.app;
  app.set_help_flag();  // the listing is ours
  app.fallthrough();    // options of the root are accepted after the command
  app.add_flag("-v,--verbose", p.options.Verbose, "verbose output");
  app.add_flag("-c,--canary", p.options.Canary, "canary mode on");
  app.add_option("-j,--JobID", p.options.JobID, "JobID");
  app.add_option("-s,--secret", p.options.Secret, "Secret file");
  app.add_option("-t,--token", p.options.Token, "Token");
  app.add_flag("-h,--help", p.help, "help");
  app.add_flag("--version", p.version, "version");
  // Zero is allowed because the bare program prints the listing. The limit of one makes "help
  // promote" work: once help is taken, promote is read as its argument and not as a second
  // command.
  app.require_subcommand(0, 1);

  const auto& table = commandTable();
  // Sized before any option is bound: a resize after that would move the elements and leave the
  // parser with dangling references.
  p.args.resize(table.size());
  p.answers.resize(table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const CommandSpec& spec = table[i];
    CLI::App* command = app.add_subcommand(std::string(spec.name), summaryOf(spec, colors_));
    if (!spec.alias.empty() && spec.alias != spec.name) command->alias(std::string(spec.alias));
    // The -h after a command must fall through to the root's flag, which Execute reads; a help
    // option of the command's own would catch it first.
    command->set_help_flag();
    command->fallthrough();
    command->add_option("args", p.args[i], "arguments");
    p.answers[i].resize(spec.answers.size());
    for (size_t a = 0; a < spec.answers.size(); ++a) {
      // Set first, because addAnswerOption reads name, help and kind through it.
      p.answers[i][a].option = &spec.answers[a];
      addAnswerOption(*command, p.answers[i][a]);
    }
    p.commands.push_back(command);
  }
  p.helpCommand = app.add_subcommand("help", "help");
  p.completionCommand = app.add_subcommand("completion", "completion");
  for (CLI::App* builtin : {p.helpCommand, p.completionCommand}) {
    builtin->set_help_flag();
    builtin->fallthrough();
    builtin->add_option("args", p.builtinArgs, "arguments");
  }
}

CommandLine::~CommandLine() = default;

void CommandLine::Execute(const std::vector<std::string>& args, const CommandEnv& env) {
  Parser& p = *parser_;
  // The parser takes the first entry as the program name. The pointers borrow from args, which
  // stays unchanged during the parse.
  std::vector<const char*> argv{"vorlasdk"};
  for (const auto& arg : args) argv.push_back(arg.c_str());
  try {
    p.app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    io::err() << "Error: " << e.what() << "\nRun 'vorlasdk --help' for usage.\n";
    io::out() << e.what() << "\n";
    exitProcess(1);
  }
  // Comes before the commands, so --version given with a command prints the version and runs
  // nothing.
  if (p.version) {
    io::out() << versionLine() << "\n";
    return;
  }
  if (p.helpCommand->parsed() || p.completionCommand->parsed()) {
    runBuiltin(p.helpCommand->parsed() ? "help" : "completion", p.builtinArgs);
    return;
  }
  // The token may come from VORLA_TOKEN, out of the process list, unless -t is given.
  if (const char* token = std::getenv("VORLA_TOKEN"); token && p.app.get_option("--token")->count() == 0)
    p.options.Token = token;
  const auto& table = commandTable();
  for (size_t i = 0; i < table.size(); ++i) {
    if (!p.commands[i]->parsed()) continue;
    if (p.help) {
      io::out() << renderCommandHelp(table[i], colors_);
      return;
    }
    runCommand(table[i], p.options, p.args[i], env, givenAnswers(table[i], p.options, p.answers[i]));
    return;
  }
  // Reached when no command was given, with or without -h.
  io::out() << renderRootHelp(colors_);
}

void CommandLine::runBuiltin(std::string_view command, const std::vector<std::string>& args) {
  if (command == "help") {
    if (args.empty()) {
      io::out() << renderRootHelp(colors_);
      return;
    }
    const CommandSpec* spec = findCommand(args.front());
    if (!spec) {
      io::out() << "Unknown help topic \"" << args.front() << "\"\n";
      exitProcess(1);
    }
    io::out() << renderCommandHelp(*spec, colors_);
    return;
  }
  std::optional<std::string> script;
  // The script stays empty for a wrong number of arguments as well as for an unknown shell, so
  // both end with the usage line.
  if (args.size() == 1) script = completionScript(args.front());
  if (!script) {
    io::out() << "Usage: vorlasdk completion bash|zsh|fish|powershell\n";
    exitProcess(1);
  }
  io::out() << *script;
}

}  // namespace vorla::cli
