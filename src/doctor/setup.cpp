/*
 * Works out what the checks will ask and where, and records on the way what it found about the
 * settings. The values come from envValue and the defaults; the .env file is read here only to
 * tell where each value comes from. Addresses stay empty when a setting rules them out, and
 * runDoctor starts no check for an empty one. Findings are printed in the order they are added, so
 * the order of calls in readSetup is the order on screen.
 */
#include "doctor/setup.h"

#include <filesystem>
#include <map>

#include "doctor/shown_address.h"
#include "platform/private_file.h"
#include "session/devops_tls.h"
#include "session/dial_target.h"
#include "session/environment.h"
#include "util/dotenv.h"
#include "util/settings.h"

namespace vorla::doctor {
namespace {

// The settings shown when set; Host and Env always. None of them is a secret,
// yet an address may carry one (user information, a token in its query): an
// address is shown through shownAddress.
struct ShownSetting {
  const char* name;
  bool address;
};
constexpr ShownSetting kShownSettings[] = {
    {"VORLA_API_HOST", true},     {"VORLA_DEVOPS_TLS", false},        {"VORLA_CA_BUNDLE", false},
    {"VORLA_TRACKER_URL", true},  {"VORLA_GIT_API_URL", true},        {"VORLA_GIT_SSH_HOST", true},
    {"VORLA_TOOL_DOWNLOAD_URL", true}, {"VORLA_TOOL_SHA256", false}};

constexpr const char* kEnvFileName = "~/.vorlasdk/.env";

// rfind from position 0 tries that place alone, so the rest of the string is not searched.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

std::map<std::string, std::string> fileValues(const std::string& path, Findings& findings) {
  std::map<std::string, std::string> values;
  const auto file = platform::readRegularFile(path, util::kMaxDotenvBytes);
  using S = platform::FileContent::Status;
  if (file.status == S::Missing) {
    findings.push_back(pass("no environment file " + path + ": every setting comes from the environment"));
  } else if (file.status != S::Read) {
    findings.push_back(fail("the environment file " + path + " cannot be read",
                            "make it a regular file of at most 1 MiB that you can read"));
  } else {
    findings.push_back(pass("environment file " + path));
    // emplace keeps the first value when a name comes twice.
    for (const auto& [name, value] : util::parseDotenv(file.content)) values.emplace(name, value);
  }
  return values;
}

// Where a set variable comes from: the file when it holds the same value.
std::string sourceOf(const std::string& name, const std::map<std::string, std::string>& inFile) {
  const auto it = inFile.find(name);
  if (it == inFile.end()) return "from the environment";
  // With Env=qa in the file and Env=prod in the environment this gives the second text. Equal
  // values are credited to the file, though the environment may hold the same on its own.
  return it->second == envValue(name.c_str()) ? std::string("from ") + kEnvFileName
                                              : std::string("from the environment, over ") + kEnvFileName;
}

void listSettings(const std::map<std::string, std::string>& inFile, Findings& findings) {
  const std::string host = envValue("Host"), env = envValue("Env");
  findings.push_back(pass(host.empty() ? "Host not set: the default " + shownAddress(settings::defaultApiHost())
                                       : "Host " + shownAddress(host) + " (" + sourceOf("Host", inFile) + ")"));
  // Only Host without Env fails; with both unset the defaults go together and Env is shown as
  // prod.
  if (env.empty() && !host.empty())
    findings.push_back(fail("Env not set while Host is", "add Env=prod (or dev, qa, int) to " +
                                                             std::string(kEnvFileName)));
  else
    findings.push_back(pass(env.empty() ? "Env not set: prod" : "Env " + env + " (" + sourceOf("Env", inFile) + ")"));
  for (const auto& [name, address] : kShownSettings) {
    const std::string value = envValue(name);
    if (value.empty()) continue;
    const std::string shown = address ? shownAddress(value) : value;
    findings.push_back(pass(std::string(name) + " " + shown + " (" + sourceOf(name, inFile) + ")"));
  }
}

// The devops address as the login dials it, checked the same way first.
void resolveDevops(Setup& setup, bool canary) {
  const std::string host = envValue("Host"), env = envValue("Env");
  const std::string remedy = "write Host=https://<the platform's API host> in " + std::string(kEnvFileName);
  const std::string named = host.empty() ? settings::defaultApiHost() : host;
  // Env dev is let through because Host then holds a bare host name. With Host unset the default
  // is tested instead, and the finding names VORLA_API_HOST.
  if (env != "dev" && !startsWith(named, "https://")) {
    setup.findings.push_back(fail(std::string("no devops address: ") + (host.empty() ? "VORLA_API_HOST" : "Host") +
                                      " does not begin with https://",
                                  remedy));
    return;
  }
  const std::string target = getUrlDial(canary);
  if (target.empty()) {
    setup.findings.push_back(fail("no devops address: Env dev takes the server's host name from Host",
                                  "write Host=<the devops server's host name> in " + std::string(kEnvFileName)));
    return;
  }
  if (auto problem = dialTargetProblem(target)) {
    setup.findings.push_back(fail("devops address " + shownAddress(target) + " cannot be dialled: " + *problem, remedy));
    return;
  }
  std::optional<std::string> problem;
  // An empty result has two readings, so problem is looked at first: with a problem the check
  // stops, without one the connection is in plaintext.
  setup.devopsTls = devopsTls(problem);
  if (problem) {
    setup.findings.push_back(fail("devops connection over TLS: " + *problem,
                                  "point VORLA_CA_BUNDLE at a readable PEM file, or unset it"));
    return;
  }
  // Set last, once each test has passed: a target that is not empty has been checked for dialling
  // and has its transport decided.
  setup.devopsTarget = target;
  setup.findings.push_back(
      pass("devops server " + shownAddress(target) + (setup.devopsTls ? " over TLS" : " in plaintext")));
}

// The REST base as the commands take it; getApiHost ends the process where
// Env is missing, which the Env finding already reports.
void resolveRest(Setup& setup) {
  const std::string host = envValue("Host");
  if (!host.empty() && envValue("Env").empty()) return;
  // The two conditions group before the question mark: an unset Host or one that begins with http
  // goes through getApiHost, while a bare name such as devhost is taken as it is.
  setup.restBase = host.empty() || startsWith(host, "http") ? getApiHost() : host;
  setup.findings.push_back(pass("REST base " + shownAddress(setup.restBase)));
}

}  // namespace

Setup readSetup(bool canary) {
  Setup setup;
  setup.envFile = (std::filesystem::path(programHomeDir()) / ".env").string();
  const auto inFile = fileValues(setup.envFile, setup.findings);
  listSettings(inFile, setup.findings);
  resolveDevops(setup, canary);
  resolveRest(setup);
  const std::string host = envValue("Host"), env = envValue("Env");
  // These go out in the Login request; the fallbacks match the ones the Settings section shows, so
  // the server is asked about the same set-up.
  setup.dominio = host.empty() ? settings::defaultApiHost() : host;
  setup.enviro = env.empty() ? "prod" : env;
  return setup;
}

}  // namespace vorla::doctor
