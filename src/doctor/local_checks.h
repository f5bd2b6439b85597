#pragma once
// The checks of the workstation itself: the credential store, git, the SSH key
// and known hosts, the development-container tool and the kubeconfig.
#include <chrono>
#include <string>

#include "doctor/finding.h"
#include "doctor/wait_note.h"
#include "util/result.h"

namespace vorla::doctor {

// Whether the store answers and holds a login for the secret name on this
// server; what it holds is never shown.
Findings checkCredentialStore(const std::string& secretOption);

// git on the PATH and the version it reports within `timeout`; a git that
// takes longer is ended.
Finding checkGit(std::chrono::milliseconds timeout);

// The key chosen per tenant in sshKey.json, each still a usable private key.
Findings checkSshKeys();

// Whether known_hosts lists the git host for SSH (VORLA_GIT_SSH_HOST); no
// finding when that setting is unset or malformed (its own check says so).
Findings checkKnownHost(const std::string& sshHostSetting);

// The largest file hashed as the tool.
inline constexpr uint64_t kMaxToolBytes = 1ull << 30;

// The tool file at `path` against the checksum published beside `downloadUrl`
// (or the setting VORLA_TOOL_SHA256): hashed within `timeout` if it is a
// regular file of at most kMaxToolBytes, then the checksum fetched within the
// reply limits of the run; `note` tells which of the two it waits for. Reads
// the network: run it beside the others.
Finding checkTool(const std::string& path, const util::Result<std::string>& downloadUrl,
                  std::chrono::milliseconds timeout, WaitNote& note);

// The kubeconfig present and readable by its owner only.
Finding checkKubeconfig();

}  // namespace vorla::doctor
