/*
 * Carries out the up and down commands for the component in the current directory. Both check that
 * directory first and build the same ToolRun from the login data, so down addresses the namespace
 * and manifest that up used. Only up obtains cluster tokens and writes the kubeconfig, which must
 * happen before the tool starts because the tool is pointed at that file.
 */
#include "workstation/up_down.h"

#include <filesystem>

#include "console/io.h"
#include "console/process_exit.h"
#include "util/strings.h"
#include "workstation/cluster_login.h"
#include "workstation/commands.h"
#include "workstation/tool_download.h"
#include "workstation/working_dir.h"

namespace vorla::workstation {
namespace fs = std::filesystem;
namespace {

// The current directory once it is a component directory; ends with status 1 otherwise.
std::string componentDirOrEnd() {
  const std::string error = checkValidWorkingDir();
  if (!error.empty()) {
    io::out() << error << "\n";
    exitProcess(1);
  }
  return fs::current_path().string();
}

// The values fill ToolRun by position, so their order must follow its fields. Team "ACME" gives
// the namespace "dev-acme". The last value also names the state directory that the warm-up
// watches.
ToolRun toolRunFor(const LoginRes& loginRes, const std::string& dir) {
  return ToolRun{kubeconfigPath(),  toolPath(), "dev-" + util::lowerAscii(loginRes.Team),
                 "dev-keycloak",    (fs::path(dir) / "okteto.yml").string(),
                 cleanLogin(loginRes.Login) + "-okteto"};
}

}  // namespace

void runUp(const LoginRes& loginRes, const std::string& secret, const WorkstationServices& services,
           const Sleeper& sleep) {
  const std::string dir = componentDirOrEnd();
  io::out() << "\n\n✅ You are going to work on  " << dir << "\n\n\n";
  const ClusterTokens tokens = clusterTokens(services, secret);
  writeKubeconfigOrEnd(services, tokens.accessToken, loginRes.Team);
  io::out() << " + Running KubeSync up\n";
  runOkteto(toolRunFor(loginRes, dir), sleep);
}

// Requests no tokens and writes no kubeconfig; the tool is given the file at kubeconfigPath() as
// it stands.
void runDown(const LoginRes& loginRes) {
  const std::string dir = componentDirOrEnd();
  io::out() << "\n\n✅ You are going to switch off the sync on  " << dir << "\n\n\n";
  io::out() << " + Running KubeSync down\n";
  killOkteto(toolRunFor(loginRes, dir));
}

}  // namespace vorla::workstation

namespace vorla {

void Up(LoginRes loginres, std::string secret, std::vector<std::string>) {
  workstation::runUp(loginres, secret, workstation::productionServices());
}

void Down(LoginRes loginres, std::vector<std::string>) { workstation::runDown(loginres); }

}  // namespace vorla
