#include "doctor/doctor.h"

#include <future>

#include "console/io.h"
#include "console/process_exit.h"
#include "doctor/devops_check.h"
#include "doctor/local_checks.h"
#include "doctor/server_checks.h"
#include "doctor/setup.h"
#include "net/reply_limits.h"
#include "platform/system_name.h"
#include "session/client_version.h"
#include "util/settings.h"
#include "workstation/tool_download.h"

namespace vorla::doctor {
namespace {

using Pending = std::future<Findings>;

// A check on a thread of its own, started at once.
template <class Check>
Pending beside(Check check) {
  return std::async(std::launch::async, std::move(check));
}

// A check run on this thread when its section is printed.
template <class Check>
Pending inTurn(Check check) {
  return std::async(std::launch::deferred, std::move(check));
}

// Prints a section once each of its checks is done, in the order given.
size_t printSection(const std::string& title, std::vector<Pending>& checks) {
  io::out() << renderTitle(title) << std::flush;
  size_t failed = 0;
  for (auto& check : checks) {
    const Findings findings = check.get();
    for (const auto& f : findings) failed += f.failed() ? 1 : 0;
    io::out() << renderFindings(findings) << std::flush;
  }
  return failed;
}

}  // namespace

int runDoctor(const std::string& secretOption, bool canary, const Limits& limits) {
  // Every call made here, the published checksum's included, waits briefly.
  net::ReplyLimits brief = net::replyLimits();
  brief.connectTimeout = brief.idleTimeout = limits.timeout;
  const net::ReplyLimitsOverride briefCalls(brief);
  const auto timeout = limits.timeout;

  io::out() << "\nvorlasdk doctor: the set-up of client " << kClientVersion << ", check by check\n";
  const Setup setup = readSetup(canary);

  // The network checks start now and run side by side.
  std::vector<Pending> servers;
  if (!setup.devopsTarget.empty()) servers.push_back(beside([&] { return checkDevops(setup, timeout); }));
  if (!setup.restBase.empty())
    servers.push_back(beside([&] { return Findings{checkWebService("REST API", setup.restBase, "Host", timeout)}; }));
  servers.push_back(beside([timeout, url = settings::trackerUrl()] {
    return Findings{checkWebService("tracker", url, "VORLA_TRACKER_URL", timeout)};
  }));
  servers.push_back(beside([timeout, url = settings::gitApiUrl()] {
    return Findings{checkWebService("git host API", url, "VORLA_GIT_API_URL", timeout)};
  }));
  const std::string sshHost = settings::gitSshHost();
  servers.push_back(beside([timeout, sshHost] { return Findings{checkSshHost(sshHost, timeout)}; }));
  // Worked out here: an unknown architecture is reported on the console.
  const auto toolUrl = workstation::getDownloadURL(
      platform::systemName(), workstation::requestedArchitecture(workstation::ownArchitecture()), "stable");
  Pending tool = beside([toolUrl, path = workstation::toolPath()] { return Findings{checkTool(path, toolUrl)}; });

  std::vector<Pending> settingsSection;
  settingsSection.push_back(inTurn([&] { return setup.findings; }));
  std::vector<Pending> credentials;
  credentials.push_back(inTurn([&] { return checkCredentialStore(secretOption); }));
  std::vector<Pending> workstation;
  workstation.push_back(inTurn([] { return Findings{checkGit()}; }));
  workstation.push_back(inTurn(checkSshKeys));
  workstation.push_back(inTurn([&] { return checkKnownHost(sshHost); }));
  workstation.push_back(std::move(tool));
  workstation.push_back(inTurn([] { return Findings{checkKubeconfig()}; }));

  size_t failed = printSection("Settings", settingsSection);
  failed += printSection("Credentials", credentials);
  failed += printSection("Servers", servers);
  failed += printSection("Workstation", workstation);
  io::out() << renderSummary(failed) << "\n";
  return failed == 0 ? 0 : 1;
}

}  // namespace vorla::doctor

namespace vorla {

void Doctor(const std::string& secretOption, bool canary) { exitProcess(doctor::runDoctor(secretOption, canary)); }

}  // namespace vorla
