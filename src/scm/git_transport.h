#pragma once
// The two ways a clone or pull reaches the git server (see git_clone.h).
#include <functional>
#include <string>

#include "net/result.h"

namespace vorla::scm {

// Receives the server's progress text, whole lines.
using ProgressSink = std::function<void(const std::string& lines)>;

struct CloneRequest {
  std::string url;
  std::string dir;
  std::string branch;
  std::string keyPath;  // full path of the private key
  ProgressSink showProgress;
};

// The error text follows the prefixes the callers print: "clone git repo
// error:" or "repo was already cloned" directly followed by the message.
std::string cloneWithLibrary(const CloneRequest& request);
std::string pullWithLibrary(const std::string& workdir, const std::string& keyPath, const ProgressSink& progress);

std::string cloneWithExecutable(const CloneRequest& request);
std::string pullWithExecutable(const std::string& workdir, const std::string& keyPath);

// The GIT_SSH_COMMAND pinned to the key and the user's known_hosts. The paths
// go in as -o values, quoted for ssh's option parser (which also expands "%"
// tokens, so "%" is doubled) and then for the shell git runs the command with.
std::string sshCommandFor(const std::string& keyPath);
std::string shellQuote(const std::string& text);

}  // namespace vorla::scm
