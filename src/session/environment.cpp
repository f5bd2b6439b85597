#include "session/environment.h"

#include <cstdlib>
#include <filesystem>
#include <limits>

#include "console/io.h"
#include "console/process_exit.h"
#include "platform/home_dir.h"
#include "session/dial_target.h"
#include "util/settings.h"
#include "util/dotenv.h"

namespace vorla {
namespace {

constexpr const char* kHostWarning = "Check your .env file Host has to start with  https://";

void printFramed(const char* line) { io::out() << "\n" << line << "\n\n\n"; }

bool startsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

std::string devopsPort(const std::string& env) {
  if (env == "dev") return "30002";
  if (env == "qa") return "52051";
  if (env == "int") return "51051";
  return "50051";
}

}  // namespace

std::string envValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string programHomeDir() {
  std::string home = platform::UserHomeDir();
  if (home.empty()) {
    io::out() << "Error: can't find your home directory: HOME is not set to an absolute path and "
                 "your user has no home in the password database\n";
    exitProcess(1);
  }
  return (std::filesystem::path(home) / ".vorlasdk").string();
}

void GetEnviroFile() {
  // Without a home there is nothing to load; the login says so when it needs one.
  std::string home = platform::UserHomeDir();
  if (home.empty()) return;
  io::err() << util::loadDotenv((std::filesystem::path(home) / ".vorlasdk" / ".env").string());
}

std::string getApiHost() {
  std::string host = envValue("Host");
  if (host.empty()) return settings::defaultApiHost();
  if (!startsWith(host, "http")) printFramed(kHostWarning);
  if (envValue("Env").empty()) {
    printFramed("Check your .env file Env is missing");
    exitProcess(0);
  }
  return host;
}

std::string getUrlDial(bool canary) {
  std::string host = envValue("Host");
  std::string env = envValue("Env");
  if (env != "dev") {
    if (host.empty()) host = settings::defaultApiHost();
    if (!startsWith(host, "https://")) {
      printFramed(kHostWarning);
      exitProcess(0);
    }
    host = hostOfAuthority(host.substr(8));
  }
  if (host.empty()) return "";
  std::string port = devopsPort(env);
  if (canary) port = getCanaryPort(port);
  return host + ":" + port;
}

std::string getCanaryPort(const std::string& port) {
  // Only a bare decimal number counts (an optional sign, no blanks around it).
  long long n = 0;
  if (!port.empty() && port.find_first_of(" \t\n\v\f\r") == std::string::npos) {
    try {
      size_t used = 0;
      n = std::stoll(port, &used);
      // A number that does not fit, or whose successor does not, counts as no number.
      if (used != port.size() || n == std::numeric_limits<long long>::max()) n = 0;
    } catch (const std::exception&) {
      n = 0;
    }
  }
  return std::to_string(n + 1);
}

}  // namespace vorla
