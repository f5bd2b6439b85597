#pragma once
// The development-container manifest "okteto.yml" and the editor settings
// line, rendered as text from a component and the integration variables.
#include <map>
#include <string>

#include "workstation/records.h"

namespace vorla::workstation {

struct ManifestInput {
  std::string userLogin;       // the cleaned login
  std::string registryHost;    // the session's CoreGkeUrl
  std::string registryProject; // the session's CoreGkeProject
  Pod pod;
  std::map<std::string, std::string> variables;  // integration variables, by name
  bool hasPostScript = false;  // src/post-okteto.sh exists
};

// The whole okteto.yml, every line ending with a line feed.
std::string renderManifest(const ManifestInput& input);

// The "    command: ..." line (without line feed).
std::string commandLine(const Pod& pod, bool hasPostScript);

// The "    - <local>:<port>" lines, ports compared as text, descending; the k-th
// local port is 30001 + k(k+1)/2.
std::string forwardLines(const Pod& pod);

// settings.json: one line, no final line feed.
std::string renderEditorSettings(const std::string& docker);

}  // namespace vorla::workstation
