#pragma once
// Starting and stopping the development container through the tool, and the
// warm-up pass that lets the tool write its synchronisation settings first.
#include <chrono>
#include <functional>
#include <string>

#include "platform/tool_process.h"

namespace vorla::workstation {

struct ToolRun {
  std::string kubeconfigPath;
  std::string oktetoBin;
  std::string nameSpace;
  std::string ctx;
  std::string manifest;
  std::string nomeApp;
};

// The watcher's wait between two looks for config.xml (tests shorten it).
using Sleeper = std::function<void(std::chrono::seconds)>;
void realSleep(std::chrono::seconds duration);

// <home>/.okteto/<namespace>/<nomeApp>
std::string toolStateDir(const std::string& nameSpace, const std::string& nomeApp);

// The warm-up when the tool's state is missing or incomplete, then the real
// start, which is not waited for.
void runOkteto(const ToolRun& run, const Sleeper& sleep = realSleep);
void WindowWarmUp(const ToolRun& run, const Sleeper& sleep = realSleep);
void waitAndKillWhenConfigExists(platform::ToolProcess& warmup, const std::string& nameSpace,
                                 const std::string& nomeApp, const Sleeper& sleep = realSleep);
void killWarmupProcess(platform::ToolProcess& warmup);
// Starts the tool's own stop, not waited for.
void killOkteto(const ToolRun& run);

}  // namespace vorla::workstation
