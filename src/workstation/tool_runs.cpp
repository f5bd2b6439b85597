#include "workstation/tool_runs.h"

#include <filesystem>
#include <thread>

#include "console/io.h"
#include "console/log.h"
#include "console/process_exit.h"
#include "platform/home_dir.h"

namespace vorla::workstation {
namespace fs = std::filesystem;
namespace {

std::vector<std::string> toolArgs(const char* verb, const ToolRun& run) {
  return {verb, "--log-level", "debug", "--namespace", run.nameSpace, "--context", run.ctx, "--file", run.manifest};
}

// Every start of the tool; a tool that cannot be started ends the process.
platform::ToolProcess startTool(const char* verb, const ToolRun& run) {
  std::string kubeconfig = run.kubeconfigPath;
  for (char& c : kubeconfig)
    if (c == '\\') c = '/';
  std::string error;
  platform::ToolProcess process =
      platform::startToolProcess(run.oktetoBin, toolArgs(verb, run), {{"KUBECONFIG", kubeconfig}}, error);
  if (!error.empty()) {
    console::logLine("Failed to start warmup: " + error);
    exitProcess(1);
  }
  return process;
}

bool isFile(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

}  // namespace

void realSleep(std::chrono::seconds duration) { std::this_thread::sleep_for(duration); }

std::string toolStateDir(const std::string& nameSpace, const std::string& nomeApp) {
  return (fs::path(platform::UserHomeDir()) / ".okteto" / nameSpace / nomeApp).string();
}

void runOkteto(const ToolRun& run, const Sleeper& sleep) {
  io::out() << ".\n..\n...\n\n";
  const fs::path state = toolStateDir(run.nameSpace, run.nomeApp);
  std::error_code ec;
  if (!fs::is_directory(state, ec)) {
    io::out() << " ++ Warmup\n";
    WindowWarmUp(run, sleep);
  } else if (!isFile(state / "config.xml")) {
    io::out() << " + Warmup\n";
    WindowWarmUp(run, sleep);
  }
  io::out() << " + Up\n" << std::flush;
  startTool("up", run);
}

void WindowWarmUp(const ToolRun& run, const Sleeper& sleep) {
  io::out() << "WindowWarmUp\n" << std::flush;
  platform::ToolProcess warmup = startTool("up", run);
  // Ctrl-C during the warm-up must not leave the process behind.
  const int hook = registerExitHook([warmup]() mutable { platform::killToolProcess(warmup); });
  waitAndKillWhenConfigExists(warmup, run.nameSpace, run.nomeApp, sleep);
  unregisterExitHook(hook);
}

void waitAndKillWhenConfigExists(platform::ToolProcess& warmup, const std::string& nameSpace,
                                 const std::string& nomeApp, const Sleeper& sleep) {
  constexpr int kAttempts = 20;
  const fs::path config = fs::path(toolStateDir(nameSpace, nomeApp)) / "config.xml";
  console::logLine("⏳ Wait and kill when config.xml exists...");
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (isFile(config)) {
      console::logLine("📄 config.xml found! Kill in progress...");
      killWarmupProcess(warmup);
      return;
    }
    console::logLine("⏳ Waiting for config.xml... attempt " + std::to_string(attempt) + "/" +
                     std::to_string(kAttempts));
    sleep(std::chrono::seconds(1));
  }
  console::logLine("⚠️ Timeout: config.xml not found. Killing warmup...");
  killWarmupProcess(warmup);
}

void killWarmupProcess(platform::ToolProcess& warmup) {
  if (!warmup.started()) {
    console::logLine("⚠️  No process to kill.");
    return;
  }
  const std::string error = platform::killToolProcess(warmup);
  if (error.empty()) console::logLine("✅ Warmup process killed successfully.");
  else console::logLine("⚠️  Error killing warmup process: " + error);
}

void killOkteto(const ToolRun& run) {
  io::out() << ".\n..\n...\n\n" << std::flush;
  startTool("down", run);
}

}  // namespace vorla::workstation
