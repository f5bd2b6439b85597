#pragma once
// The up and down commands, with their outside services and the watcher's
// wait passed in.
#include <string>

#include "session/login_res.h"
#include "workstation/services.h"
#include "workstation/tool_runs.h"

namespace vorla::workstation {

void runUp(const LoginRes& loginRes, const std::string& secret, const WorkstationServices& services,
           const Sleeper& sleep = realSleep);
void runDown(const LoginRes& loginRes);

}  // namespace vorla::workstation
