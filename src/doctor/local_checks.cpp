/*
 * Each check looks at one part of the workstation and returns what it saw as findings, with a
 * remedy where something is wrong. The checks run side by side on threads of their own, so none
 * may count on another having finished. Inside checkTool the steps go from the local file to the
 * network and stop at the first problem, so a missing or unreadable tool is reported without
 * waiting for a server.
 */
#include "doctor/local_checks.h"

#include <filesystem>

#include "doctor/file_digest.h"
#include "doctor/known_host_entry.h"
#include "doctor/server_checks.h"
#include "doctor/shown_address.h"
#include "platform/child_process.h"
#include "platform/credential_store.h"
#include "platform/file_mode.h"
#include "platform/private_file.h"
#include "scm/known_hosts.h"
#include "scm/ssh_key.h"
#include "session/environment.h"
#include "session/secret_dir.h"
#include "util/json_reader.h"
#include "workstation/cluster_login.h"
#include "workstation/tool_download.h"
#include "workstation/verified_file.h"

namespace vorla::doctor {
namespace fs = std::filesystem;

Findings checkCredentialStore(const std::string& secretOption) {
  auto& store = platform::credentialStore();
  if (!store.available())
    return {fail("credential store not reachable: every login asks for your password",
                 "start your desktop's keyring (a Secret Service on Linux), then log in once")};
  const std::string name = "\"" + secretName(secretOption) + "\"";
  const auto entry = store.load(rememberedEntryName(secretOption));
  // An entry that lacks either the login or the password counts as no remembered login, the same
  // as a missing entry.
  const bool remembered = entry && !entry->login.empty() && !entry->password.empty();
  Findings findings{pass("credential store reachable")};
  findings.push_back(remembered ? pass("a login is remembered under " + name + " for this server")
                                : fail("no login remembered under " + name + " for this server",
                                       "run any command once: the login asks and remembers it"));
  return findings;
}

Finding checkGit(std::chrono::milliseconds timeout) {
  const std::string git = platform::findExecutable("git");
  if (git.empty()) return fail("git not found on the PATH", "install git and put it on the PATH");
  platform::ChildSpec spec;
  spec.argv = {git, "--version"};
  spec.timeLimit = timeout;
  const auto run = platform::runChild(spec);
  // Tested before the exit status, so that a git ended for slowness is not reported as one that
  // does not run. The limit is shown in whole seconds: 5000 ms reads as 5 s.
  if (run.timedOut)
    return fail("git at " + git + " did not answer --version within " + std::to_string(timeout.count() / 1000) +
                    " s and was ended",
                "reinstall git, or put a git that answers first on the PATH");
  // Only the first line is kept, as a finding is one line; without a line break the search gives
  // npos and substr keeps the whole output.
  std::string version = run.output.substr(0, run.output.find_first_of("\r\n"));
  if (!run.started || run.exitCode != 0 || version.empty())
    return fail("git at " + git + " does not run" + (run.error.empty() ? "" : ": " + run.error),
                "reinstall git");
  return pass(version + " (" + git + ")");
}

Findings checkSshKeys() {
  const std::string path = (fs::path(programHomeDir()) / "sshKey.json").string();
  const std::string remedy = "run vorlasdk developer: it asks for your key once";
  const auto file = platform::readRegularFile(path, 1024 * 1024);
  if (file.status != platform::FileContent::Status::Read)
    return {fail("no SSH key chosen: " + path + " is missing or unreadable", remedy)};
  std::string error;
  const auto choices = util::parseJson(file.content, error);
  Findings findings;
  // Text that does not parse, or is not an object, adds no finding here and ends in the no-key
  // finding after the loop.
  if (choices && choices->is_object()) {
    for (const auto& [tenant, key] : choices->items()) {
      // An emptied entry means that no key is chosen for the tenant; it is passed over rather than
      // failed, which is the state the remedy below asks for.
      if (!key.is_string() || key.get<std::string>().empty()) continue;
      const std::string keyFile = key.get<std::string>();
      const auto kind = scm::inspectPrivateKey(scm::keyFilePath(keyFile));
      findings.push_back(kind.ok() ? pass("SSH key " + keyFile + " chosen for tenant " + tenant)
                                   : fail("SSH key " + keyFile + " of tenant " + tenant + ": " + kind.error(),
                                          "put a private key without passphrase in ~/.ssh, or empty the "
                                          "tenant's entry in " + path + " to choose again"));
    }
  }
  if (findings.empty()) findings.push_back(fail("no SSH key chosen in " + path, remedy));
  return findings;
}

Findings checkKnownHost(const std::string& sshHostSetting) {
  const auto hp = sshHostPort(sshHostSetting);
  if (!hp) return {};
  const std::string file = scm::knownHostsPath();
  // Port 22 gives the bare host and port 2222 gives [host]:2222, so the finding shows the name in
  // the form the file uses.
  const std::string name = hp->port == 22 ? hp->host : "[" + hp->host + "]:" + std::to_string(hp->port);
  switch (knownHostEntry(file, hp->host, hp->port)) {
    case KnownHost::Listed: return {pass(name + " is in " + file)};
    case KnownHost::NotListed:
      return {fail(name + " is not in " + file,
                   "connect once with ssh -p " + std::to_string(hp->port) + " git@" + hp->host +
                       ", compare the fingerprint with the one your platform publishes, and accept it")};
    case KnownHost::Unreadable: break;
  }
  return {fail(file + " cannot be read", "make it a readable file in the known_hosts format")};
}

Finding checkTool(const std::string& path, const util::Result<std::string>& downloadUrl,
                  std::chrono::milliseconds timeout, WaitNote& note) {
  const std::string tool = std::string("KubeSync ") + workstation::kToolVersion;
  const std::string again = "delete " + path + ": the next vorlasdk up downloads it again";
  std::error_code ec;
  if (!fs::exists(path, ec))
    return fail(tool + " missing: " + path, "run vorlasdk up (or developer): it downloads the tool");
  // Without a download address the check stops before any hashing. The empty remedy makes
  // renderFindings print no arrow line.
  if (!downloadUrl.ok()) return fail(tool + " at " + path + " not verified: " + downloadUrl.error(), "");
  note.set("the SHA-256 of " + path);
  // The time limit starts here and covers the hashing alone; the size limit of 1 << 30 bytes shows
  // as 1024 MiB in the error.
  const auto actual = sha256OfFile(path, {kMaxToolBytes, std::chrono::steady_clock::now() + timeout});
  if (!actual.ok()) return fail(tool + " at " + path + ": " + actual.error(), again);
  // The note is changed before the wait it describes, so a check cut off by the budget names the
  // step it was in.
  note.set("the published checksum from " + shownAddress(downloadUrl.value()));
  const auto expected = workstation::expectedChecksum(downloadUrl.value());
  if (!expected.ok())
    return fail(tool + " at " + path + " not verified: " + expected.error(),
                "check your network and VORLA_TOOL_DOWNLOAD_URL, or set VORLA_TOOL_SHA256");
  if (expected.value() != actual.value()) return fail(tool + " at " + path + " differs from the published one", again);
  return pass(tool + " at " + path + ", its checksum is the published one");
}

Finding checkKubeconfig() {
  const std::string path = workstation::kubeconfigPath();
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    return fail("no kubeconfig at " + path, "run vorlasdk up (or developer): it writes one");
  const auto ownerOnly = platform::ownerOnlyAccess(path);
  // An empty optional means no answer about the access rights: the finding then passes without
  // claiming owner-only. Only a definite false fails.
  if (!ownerOnly) return pass("kubeconfig " + path);
  if (!*ownerOnly)
    return fail("kubeconfig " + path + " can be read by other users", "chmod 600 " + path);
  return pass("kubeconfig " + path + ", owner-only");
}

}  // namespace vorla::doctor
