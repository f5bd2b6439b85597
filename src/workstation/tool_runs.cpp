/*
 * Starts the external tool as a child process and manages its warm-up. runOkteto looks in the
 * tool's state directory; if config.xml is not there, WindowWarmUp starts the tool once, waits for
 * that file and kills the process, after which the real start follows. The warm-up's process id is
 * shared by reference between the waiting loop, the kill and the exit hook, with -1 meaning there
 * is nothing left to signal.
 */
#include "workstation/tool_runs.h"

#include <filesystem>
#include <optional>
#include <thread>

#include "console/io.h"
#include "console/log.h"
#include "console/process_exit.h"
#include "platform/child_process.h"
#include "platform/home_dir.h"

namespace vorla::workstation {
namespace fs = std::filesystem;
namespace {

std::vector<std::string> toolArgs(const char* verb, const ToolRun& run) {
  return {verb, "--log-level", "debug", "--namespace", run.nameSpace, "--context", run.ctx, "--file", run.manifest};
}

// Every start of the tool, not waited for; a tool that cannot be started
// ends the process. Its process id.
int startTool(const char* verb, const ToolRun& run) {
  // KUBECONFIG gets forward slashes: "C:\a\b" is passed as "C:/a/b". Only this copy changes, not
  // run.
  std::string kubeconfig = run.kubeconfigPath;
  for (char& c : kubeconfig)
    if (c == '\\') c = '/';
  platform::ChildSpec spec;
  spec.argv = toolArgs(verb, run);
  // argv[0] must be the program, so the binary's path goes in front of the verb.
  spec.argv.insert(spec.argv.begin(), run.oktetoBin);
  spec.envAdd = {{"KUBECONFIG", kubeconfig}};
  spec.captureOutput = false;
  spec.wait = false;
  const platform::ChildResult process = platform::runChild(spec);
  if (!process.started) {
    console::logLine("Failed to start warmup: " + process.error);
    exitProcess(1);
  }
  return process.pid;
}

// A path that cannot be examined counts as no file, which makes runOkteto warm up and the waiting
// loop look again.
bool isFile(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

}  // namespace

void realSleep(std::chrono::seconds duration) { std::this_thread::sleep_for(duration); }

std::string toolStateDir(const std::string& nameSpace, const std::string& nomeApp) {
  return (fs::path(platform::UserHomeDir()) / ".okteto" / nameSpace / nomeApp).string();
}

// A missing directory prints "++" and a directory without config.xml prints "+", but both take the
// same warm-up. With the file present, the tool is started just once.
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
  // Must be declared before the hook, which holds a reference to it and has to see the later
  // change to -1.
  int warmup = startTool("up", run);
  // Ctrl-C during the warm-up must not leave the process behind; one that
  // ended on its own has been reaped and is not signalled again.
  const ScopedExitHook killedOnExit([&warmup]() {
    if (warmup > 0) platform::killChild(warmup);
  });
  waitAndKillWhenConfigExists(warmup, run.nameSpace, run.nomeApp, sleep);
}

// Looks up to 20 times with a one-second wait after each miss, so about 20 seconds with realSleep.
// Running out of attempts is not fatal: the warm-up is killed and the caller goes on to the real
// start.
void waitAndKillWhenConfigExists(int& warmup, const std::string& nameSpace,
                                 const std::string& nomeApp, const Sleeper& sleep) {
  constexpr int kAttempts = 20;
  const fs::path config = fs::path(toolStateDir(nameSpace, nomeApp)) / "config.xml";
  console::logLine("⏳ Wait and kill when config.xml exists...");
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    // Checked before the process status, so a tool that wrote the file and then ended by itself
    // still counts as a success.
    if (isFile(config)) {
      console::logLine("📄 config.xml found! Kill in progress...");
      killWarmupProcess(warmup);
      return;
    }
    // A tool that has ended will never write its settings, and the real
    // start would fail the same way.
    if (const std::optional<int> status = platform::childEnded(warmup)) {
      // Cleared before exiting, because the exit hook would otherwise signal an id that no longer
      // belongs to the warm-up.
      warmup = -1;
      console::logLine("❌ The warmup process ended on its own with exit status " + std::to_string(*status));
      exitProcess(1);
    }
    console::logLine("⏳ Waiting for config.xml... attempt " + std::to_string(attempt) + "/" +
                     std::to_string(kAttempts));
    sleep(std::chrono::seconds(1));
  }
  console::logLine("⚠️ Timeout: config.xml not found. Killing warmup...");
  killWarmupProcess(warmup);
}

void killWarmupProcess(int& warmup) {
  if (warmup <= 0) {
    console::logLine("⚠️  No process to kill.");
    return;
  }
  const std::string error = platform::killChild(warmup);
  // Cleared even when the kill reports an error, so neither a second call nor the exit hook tries
  // the same id again.
  warmup = -1;
  if (error.empty()) console::logLine("✅ Warmup process killed successfully.");
  else console::logLine("⚠️  Error killing warmup process: " + error);
}

void killOkteto(const ToolRun& run) {
  io::out() << ".\n..\n...\n\n" << std::flush;
  startTool("down", run);
}

}  // namespace vorla::workstation
