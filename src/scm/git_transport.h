#pragma once
// The two ways a clone or pull reaches the git server (see git_clone.h).
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "scm/transfer_cancel.h"
#include "util/result.h"

namespace vorla::scm {

// Receives the server's progress text, whole lines.
using ProgressSink = std::function<void(const std::string& lines)>;
// Receives the objects received so far, their announced number and the bytes.
using TransferSink = std::function<void(std::uint64_t received, std::uint64_t total, std::uint64_t bytes)>;
// Receives the deltas resolved so far and their number.
using DeltaSink = std::function<void(std::uint64_t resolved, std::uint64_t total)>;

struct CloneRequest {
  std::string url;
  std::string dir;
  std::string branch;
  std::string keyPath;  // full path of the private key
  ProgressSink showProgress;
  TransferSink showTransfer;
  DeltaSink showDeltas;
  std::function<void(int pid)> childStarted;  // the git executable's process, while it runs
  TransferCancel* cancel = nullptr;  // the exit path ends the transfer through it
};

// How long a git server may stay silent: while connecting (up to the SSH
// handshake), and once connected (keep-alive probes every `aliveInterval`,
// given up after `aliveCountMax` unanswered ones). Process-wide; tests
// shorten them.
struct SshTimeouts {
  std::chrono::seconds connect{30};
  std::chrono::seconds aliveInterval{15};
  int aliveCountMax = 4;
  std::chrono::seconds silence() const { return aliveInterval * aliveCountMax; }
};
SshTimeouts& sshTimeouts();

// The error text follows the prefixes the callers print: "clone git repo
// error:" or "repo was already cloned" directly followed by the message.
std::string cloneWithLibrary(const CloneRequest& request);
std::string pullWithLibrary(const std::string& workdir, const std::string& keyPath, const ProgressSink& progress);

std::string cloneWithExecutable(const CloneRequest& request);
std::string pullWithExecutable(const std::string& workdir, const std::string& keyPath);

// The GIT_SSH_COMMAND pinned to the key (none when keyPath is empty), the
// user's known_hosts, batch mode and the time-outs above. The paths
// go in as -o values, quoted for ssh's option parser (which also expands "%"
// tokens, so "%" is doubled) and then for the shell git runs the command with.
std::string sshCommandFor(const std::string& keyPath);
std::string shellQuote(const std::string& text);

}  // namespace vorla::scm
