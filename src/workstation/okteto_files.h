#pragma once
// Writes a component's manifest and editor settings into its directory.
#include <string>

#include "session/login_res.h"
#include "workstation/manifest.h"

namespace vorla::workstation {

// okteto.yml (owner-only: it carries the integration variables, which may be
// credentials) and src/.vscode/settings.json. A file that cannot be written
// prints the error and ends with status 1; a .vscode folder that cannot be made
// prints the error and skips the settings.
void writeOktetoFiles(const std::string& dirContainer, const ManifestInput& input);

// Gathers the integration variables of `cluster` and writes both files.
void oktetoFiles(const std::string& dirContainer, const std::string& userLogin, const LoginRes& loginRes,
                 const std::string& cluster, const Pod& pod);

}  // namespace vorla::workstation
