#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdlib>

#include "cli/help.h"
#include "console/io.h"
#include "console/process_exit.h"

namespace vorla::cli {

struct CommandLine::Parser {
  CLI::App app{"vorlasdk", "vorlasdk"};
  Options options;
  bool help = false;
  std::vector<CLI::App*> commands;             // in table order
  std::vector<std::vector<std::string>> args;  // positional arguments per command
};

CommandLine::CommandLine(std::vector<std::string> summaries)
    : parser_(std::make_unique<Parser>()), summaries_(std::move(summaries)) {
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
  app.require_subcommand(0, 1);

  const auto& table = commandTable();
  p.args.resize(table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const CommandSpec& spec = table[i];
    CLI::App* command = app.add_subcommand(std::string(spec.name), summaries_.at(i));
    if (!spec.alias.empty() && spec.alias != spec.name) command->alias(std::string(spec.alias));
    command->set_help_flag();
    command->fallthrough();
    command->add_option("args", p.args[i], "arguments");
    p.commands.push_back(command);
  }
}

CommandLine::~CommandLine() = default;

void CommandLine::Execute(const std::vector<std::string>& args, const CommandEnv& env) {
  Parser& p = *parser_;
  std::vector<const char*> argv{"vorlasdk"};
  for (const auto& arg : args) argv.push_back(arg.c_str());
  try {
    p.app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    io::err() << "Error: " << e.what() << "\nRun 'vorlasdk --help' for usage.\n";
    io::out() << e.what() << "\n";
    exitProcess(1);
  }
  // The token may come from VORLA_TOKEN, out of the process list, unless -t is given.
  if (const char* token = std::getenv("VORLA_TOKEN"); token && p.app.get_option("--token")->count() == 0)
    p.options.Token = token;
  const auto& table = commandTable();
  for (size_t i = 0; i < table.size(); ++i) {
    if (!p.commands[i]->parsed()) continue;
    if (p.help) {
      io::out() << renderCommandHelp(table[i], summaries_.at(i));
      return;
    }
    runCommand(table[i], p.options, p.args[i], env);
    return;
  }
  io::out() << renderRootHelp(summaries_);
}

}  // namespace vorla::cli
