#pragma once
// A command environment for in-process runs of the command line: a scripted
// login and workstation check, and implementations that only record the call.
#include <string>
#include <vector>

#include "cli/prologue.h"

namespace vorla::test {

struct CommandRecord {
  int logins = 0;
  int preparations = 0;  // process-wide set-ups (the Ctrl-C watcher) asked for
  std::string loginSecret, loginToken, loginVersion;
  bool loginCanary = false;
  std::string loginTenant = "unset";
  const cli::CommandSpec* ran = nullptr;  // the command whose implementation ran
  cli::Invocation invocation;
};

// loginErr: the Err of the login's record ("0" gives a full session);
// missingTools: what the workstation check reports.
cli::CommandEnv fakeCommandEnv(CommandRecord& record, const std::string& loginErr = "0",
                               const std::string& missingTools = "");

// A session as a successful login returns it.
LoginRes sampleSession();

}  // namespace vorla::test
