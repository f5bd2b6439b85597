/*
 * Puts a component's manifest and editor settings on disk. oktetoFiles gathers the login values,
 * the integration variables and the post-script flag into one ManifestInput, then hands it to
 * writeOktetoFiles. That renders both texts and writes the manifest first, so it is already in
 * place if the settings step fails.
 */
#include "workstation/okteto_files.h"

#include <filesystem>

#include "console/io.h"
#include "console/process_exit.h"
#include "workstation/env_variables.h"
#include "workstation/file_write.h"

namespace vorla::workstation {
namespace fs = std::filesystem;

void writeOktetoFiles(const std::string& dirContainer, const ManifestInput& input) {
  const fs::path dir(dirContainer);
  const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  std::string error = writeFileReplacing(dir / "okteto.yml", renderManifest(input), ownerOnly);
  if (!error.empty()) {
    io::out() << error << "\n";
    exitProcess(1);
  }
  const fs::path vscode = dir / "src" / ".vscode";
  // With an error code instead of exceptions, a folder that already exists leaves ec clear and the
  // write goes on.
  std::error_code ec;
  fs::create_directories(vscode, ec);
  if (ec) {
    io::out() << "mkdir " << vscode.string() << ": " << ec.message() << "\n";
    return;
  }
  // The settings are rendered from the component name alone, so group and others may read them,
  // unlike the manifest.
  const auto readable = ownerOnly | fs::perms::group_read | fs::perms::others_read;
  error = writeFileReplacing(vscode / "settings.json", renderEditorSettings(input.pod.Docker), readable);
  if (!error.empty()) {
    io::out() << error << "\n";
    exitProcess(1);
  }
}

void oktetoFiles(const std::string& dirContainer, const std::string& userLogin, const LoginRes& loginRes,
                 const std::string& cluster, const Pod& pod) {
  ManifestInput input;
  input.userLogin = userLogin;
  input.registryHost = loginRes.CoreGkeUrl;
  input.registryProject = loginRes.CoreGkeProject;
  input.pod = pod;
  input.variables = getEnvVariables(cluster, loginRes);
  std::error_code ec;
  // A lookup that fails counts as no script, because exists returns false when it sets ec.
  input.hasPostScript = fs::exists(fs::path(dirContainer) / "src" / "post-okteto.sh", ec);
  writeOktetoFiles(dirContainer, input);
}

}  // namespace vorla::workstation
