#pragma once
// A real OpenSSH server on 127.0.0.1:22 for the git tests, with an account
// named git (uid 4242, mapped through a private copy of /etc/passwd bound in
// sshd's own mount namespace, so the machine's files stay untouched) that owns
// bare repositories under its home. Needs root and a private network namespace
// (tests/support/netns-run.sh gives root one); available() says whether it runs.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/env_override.h"

namespace vorla::test {

class SshServer {
 public:
  SshServer();  // host keys ed25519 and ECDSA, made for this run
  ~SshServer();
  SshServer(const SshServer&) = delete;
  SshServer& operator=(const SshServer&) = delete;

  bool available() const { return pid_ > 0; }
  const std::string& whyUnavailable() const { return why_; }

  // Lets the public key (one authorized_keys line) log in as git.
  void authorize(const std::string& publicKeyLine);
  // A bare repository <home>/<workspace>/<name>.git whose branches each hold
  // one commit with the file README naming the branch.
  void createRepository(const std::string& workspace, const std::string& name,
                        const std::vector<std::string>& branches);
  // Adds a commit changing README on a branch of that repository.
  void commitTo(const std::string& workspace, const std::string& name, const std::string& branch,
                const std::string& readme);
  // known_hosts lines for 127.0.0.1 with this server's host keys.
  std::string knownHostsLines() const;

  std::filesystem::path root() const { return dir_.path(); }

 private:
  void fixOwnership();
  TempDir dir_;
  std::filesystem::path home_;
  pid_t pid_ = -1;
  std::string why_;
};

// Runs a shell command line for a test fixture; throws when it fails.
void runShell(const std::string& command);
std::string quoted(const std::string& text);  // a single-quoted shell word

}  // namespace vorla::test
