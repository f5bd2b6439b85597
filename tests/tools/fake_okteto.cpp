// A stand-in for the development-container tool. It appends one JSON line to
// $FAKE_TOOL_RECORD with what it was given (arguments, KUBECONFIG, working
// folder, standard input, inherited descriptors, blocked and ignored signals,
// the names of the program's own VORLA_ settings it was handed), then plays
// its part: "down" exits; "up" with $FAKE_TOOL_EXIT_STATUS set exits at once
// with that status; otherwise "up" writes config.xml into
// $FAKE_TOOL_STATE_DIR after $FAKE_TOOL_CONFIG_DELAY_MS (never when unset) and
// stays until killed; with $FAKE_TOOL_IGNORE_SIGINT set it outlives a Ctrl-C
// of the terminal, as a tool that cleans up on its own may.
#include <dirent.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool stdinIsNullDevice() {
  struct stat in {}, null {};
  return fstat(0, &in) == 0 && stat("/dev/null", &null) == 0 && in.st_rdev == null.st_rdev &&
         S_ISCHR(in.st_mode);
}

nlohmann::json extraDescriptors() {
  nlohmann::json fds = nlohmann::json::array();
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return fds;
  const int own = dirfd(dir);
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const int fd = std::atoi(e->d_name);
    if (fd > 2 && fd != own) fds.push_back(fd);
  }
  closedir(dir);
  return fds;
}

extern "C" char** environ;

nlohmann::json ownSettingsSeen() {
  nlohmann::json names = nlohmann::json::array();
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    if (strncasecmp(entry.c_str(), "VORLA_", 6) == 0) names.push_back(entry.substr(0, entry.find('=')));
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  nlohmann::json args = nlohmann::json::array();
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  struct sigaction intAction {};
  sigaction(SIGINT, nullptr, &intAction);
  const nlohmann::json record{{"pid", getpid()},
                              {"args", args},
                              {"kubeconfig", env("KUBECONFIG")},
                              {"cwd", std::filesystem::current_path().string()},
                              {"stdinNull", stdinIsNullDevice()},
                              {"extraFds", extraDescriptors()},
                              {"ownSettings", ownSettingsSeen()},
                              {"sigintBlocked", sigismember(&blocked, SIGINT) == 1},
                              {"sigtermBlocked", sigismember(&blocked, SIGTERM) == 1},
                              {"sigintIgnored", intAction.sa_handler == SIG_IGN}};
  if (!env("FAKE_TOOL_RECORD").empty()) std::ofstream(env("FAKE_TOOL_RECORD"), std::ios::app) << record.dump() << "\n";
  if (argc > 1 && std::string(argv[1]) == "down") return 0;
  if (!env("FAKE_TOOL_EXIT_STATUS").empty()) return std::atoi(env("FAKE_TOOL_EXIT_STATUS").c_str());
  if (!env("FAKE_TOOL_IGNORE_SIGINT").empty()) signal(SIGINT, SIG_IGN);
  const std::string delay = env("FAKE_TOOL_CONFIG_DELAY_MS");
  if (!delay.empty() && !env("FAKE_TOOL_STATE_DIR").empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay.c_str())));
    std::filesystem::create_directories(env("FAKE_TOOL_STATE_DIR"));
    std::ofstream(std::filesystem::path(env("FAKE_TOOL_STATE_DIR")) / "config.xml") << "<config/>\n";
  }
  while (true) pause();
}
