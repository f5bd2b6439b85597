#pragma once
// Starting and stopping the development container through the tool, and the
// warm-up pass that lets the tool write its synchronisation settings first.
#include <chrono>
#include <functional>
#include <string>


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
// `warmup`: the warm-up's process id, -1 once it has been killed or has ended.
// A warm-up that ends on its own before config.xml appears is logged with its
// exit status and ends the process with status 1.
void waitAndKillWhenConfigExists(int& warmup, const std::string& nameSpace,
                                 const std::string& nomeApp, const Sleeper& sleep = realSleep);
void killWarmupProcess(int& warmup);
// Starts the tool's own stop, not waited for.
void killOkteto(const ToolRun& run);

}  // namespace vorla::workstation
