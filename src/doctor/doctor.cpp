/*
 * Reads the set-up, starts the checks on their own threads, then prints their findings section by
 * section on the calling thread. The settings are read first, because the addresses found there
 * decide which server checks start and what they ask. Starting and printing are separate steps, so
 * a slow check delays the lines after it but not the work of the others. Failed findings are
 * summed across the sections into the summary and the exit status, and Doctor ends the process
 * with that status.
 */
#include "doctor/doctor.h"

#include <memory>

#include "console/interrupt_watcher.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "doctor/check_thread.h"
#include "doctor/devops_check.h"
#include "doctor/local_checks.h"
#include "doctor/server_checks.h"
#include "doctor/setup.h"
#include "doctor/shown_address.h"
#include "net/reply_limits.h"
#include "platform/system_name.h"
#include "scm/known_hosts.h"
#include "session/client_version.h"
#include "util/settings.h"
#include "workstation/tool_download.h"

namespace vorla::doctor {
namespace {

using Checks = std::vector<std::unique_ptr<CheckThread>>;

// A check on a thread of its own, started at once; it owns what it reads.
template <class Check>
void start(Checks& checks, std::string name, std::string waitingFor, Check check) {
  checks.push_back(std::make_unique<CheckThread>(std::move(name), std::move(waitingFor), std::move(check)));
}

// Prints a section as its checks end, in the order given, waiting for none
// beyond the deadline.
size_t printSection(const std::string& title, Checks& checks, CheckClock::time_point deadline,
                    std::chrono::milliseconds budget) {
  // Flushed before the first wait, so the title is on screen while a check is still running.
  io::out() << renderTitle(title) << std::flush;
  size_t failed = 0;
  for (auto& check : checks) {
    const Findings findings = check->result(deadline, budget);
    // Findings are counted, not checks: an SSH key check with two unusable keys adds 2, while an
    // unchecked setting adds nothing.
    for (const auto& f : findings) failed += f.failed() ? 1 : 0;
    io::out() << renderFindings(findings) << std::flush;
  }
  return failed;
}

}  // namespace

int runDoctor(const std::string& secretOption, bool canary, const Limits& limits) {
  // Every call made here, the published checksum's included, waits briefly.
  net::ReplyLimits brief = net::replyLimits();
  brief.connectTimeout = brief.idleTimeout = brief.totalTimeout = limits.timeout;
  const net::ReplyLimitsOverride briefCalls(brief);
  const auto timeout = limits.timeout;

  io::out() << "\nvorlasdk doctor: the set-up of client " << kClientVersion << ", check by check\n";
  // The check threads share this object through the pointer they capture, so a check that outlasts
  // the budget still has a valid Setup after this function returns; const lets them read it at the
  // same time without a lock.
  const auto setup = std::make_shared<const Setup>(readSetup(canary));
  // Worked out here: an unknown architecture is reported on the console.
  const auto toolUrl = workstation::getDownloadURL(
      platform::systemName(), workstation::requestedArchitecture(workstation::ownArchitecture()), "stable");

  // Every check starts now; together they have the budget.
  const auto deadline = CheckClock::now() + limits.budget;
  Checks credentials, servers, workstation;
  start(credentials, "credential store", "the credential store to answer",
        [secretOption](WaitNote&) { return checkCredentialStore(secretOption); });

  // An empty target or REST base has already been explained by a failed finding in the settings,
  // so no second failure is added here.
  if (!setup->devopsTarget.empty())
    start(servers, "devops server", "an answer from " + shownAddress(setup->devopsTarget),
          [setup, timeout](WaitNote&) { return checkDevops(*setup, timeout); });
  if (!setup->restBase.empty())
    start(servers, "REST API", "a connection to " + shownAddress(setup->restBase),
          [setup, timeout](WaitNote&) { return Findings{checkWebService("REST API", setup->restBase, "Host", timeout)}; });
  // These start even for an empty address, and the check then answers that it was not made.
  const std::string trackerUrl = settings::trackerUrl(), gitApiUrl = settings::gitApiUrl();
  start(servers, "tracker", "a connection to " + shownAddress(trackerUrl), [timeout, trackerUrl](WaitNote&) {
    return Findings{checkWebService("tracker", trackerUrl, "VORLA_TRACKER_URL", timeout)};
  });
  start(servers, "git host API", "a connection to " + shownAddress(gitApiUrl), [timeout, gitApiUrl](WaitNote&) {
    return Findings{checkWebService("git host API", gitApiUrl, "VORLA_GIT_API_URL", timeout)};
  });
  const std::string sshHost = settings::gitSshHost();
  start(servers, "git host for SSH", "a connection to " + shownAddress(sshHost),
        [timeout, sshHost](WaitNote&) { return Findings{checkSshHost(sshHost, timeout)}; });

  start(workstation, "git", "git --version to answer", [timeout](WaitNote&) { return Findings{checkGit(timeout)}; });
  start(workstation, "SSH keys", "the SSH key files", [](WaitNote&) { return checkSshKeys(); });
  start(workstation, "known hosts", "reading " + scm::knownHostsPath(),
        [sshHost](WaitNote&) { return checkKnownHost(sshHost); });
  const std::string toolPath = workstation::toolPath();
  // toolUrl is captured as a Result, so a failed lookup becomes a finding of this check instead of
  // stopping the run.
  start(workstation, "KubeSync", "the tool at " + toolPath, [toolUrl, toolPath, timeout](WaitNote& note) {
    return Findings{checkTool(toolPath, toolUrl, timeout, note)};
  });
  start(workstation, "kubeconfig", "the kubeconfig file", [](WaitNote&) { return Findings{checkKubeconfig()}; });

  io::out() << renderTitle("Settings") << renderFindings(setup->findings) << std::flush;
  size_t failed = 0;
  for (const auto& f : setup->findings) failed += f.failed() ? 1 : 0;
  failed += printSection("Credentials", credentials, deadline, limits.budget);
  failed += printSection("Servers", servers, deadline, limits.budget);
  failed += printSection("Workstation", workstation, deadline, limits.budget);
  io::out() << renderSummary(failed) << "\n";
  return failed == 0 ? 0 : 1;
}

}  // namespace vorla::doctor

namespace vorla {

void Doctor(const std::string& secretOption, bool canary) {
  const int status = doctor::runDoctor(secretOption, canary);
  // A check left running past the budget is not waited for: the process ends
  // without unwinding under its feet.
  if (!doctor::waitUntilChecksEnd(std::chrono::milliseconds(200))) console::endProcessNow(status);
  exitProcess(status);
}

}  // namespace vorla
