#pragma once
// The command prologue: flag map, header, workstation check, login, header
// and footer, the implementation, the exit status. The login, the workstation
// check and the implementation call come in through CommandEnv, so tests can
// run every variant without a server.
#include <functional>
#include <string>

#include "cli/command_table.h"
#include "session/login.h"
#include "session/login_res.h"

namespace vorla::cli {

struct CommandEnv {
  // Process-wide set-up that only a running command needs (the Ctrl-C
  // watcher); help, version and completion go without it.
  std::function<void()> prepare;
  std::function<LoginRes(const std::string& secret, const std::string& token,
                         const std::string& version, bool canary, const Tenant& tenant,
                         TenantAnswer* tenantAnswer)>
      login;
  std::function<std::string()> checkExecutable;
  std::function<void(const CommandSpec&, const Invocation&)> implementation;
};

// DoLogin, CheckExecutable and the command's own implementation.
CommandEnv realCommandEnv();

// Runs the command; ends the process (ProcessExit) on every path but review's
// returning implementation.
void runCommand(const CommandSpec& spec, const Options& options,
                const std::vector<std::string>& args, const CommandEnv& env,
                choosers::Answers answers = choosers::Answers());

}  // namespace vorla::cli
