/*
 * Builds a throw-away sshd: the constructor checks its preconditions, lays out keys, accounts and
 * configuration in a temporary directory, then starts the daemon and keeps its pid for the
 * destructor. An early return leaves the reason in why_ and pid_ at -1. The repository methods run
 * git as root through one shell line and then hand the home back to uid 4242. commitTo needs the
 * work tree that createRepository leaves behind.
 */
#include "support/ssh_server.h"

#include <arpa/inet.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/child_process.h"
#include "support/file_text.h"

namespace vorla::test {
namespace fs = std::filesystem;
namespace {

bool portOpen(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool open = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return open;
}

}  // namespace

// Nothing can be escaped inside single quotes, so each quote in the text closes the word, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The redirection binds to the last command of a && chain; earlier ones rely on their own -q flags
// to stay quiet.
void runShell(const std::string& command) {
  if (std::system(("set -e; " + command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("fixture command failed: " + command);
}

SshServer::SshServer() : home_(dir_.path() / "git-home") {
  if (::getuid() != 0) { why_ = "the sshd tests need root"; return; }
  if (!fs::exists("/usr/sbin/sshd")) { why_ = "sshd is not installed"; return; }
  // With a foreign listener on this port, the wait loop below would succeed against the wrong
  // server.
  if (portOpen(22)) { why_ = "port 22 is taken: not in a private network namespace"; return; }
  const fs::path d = dir_.path();
  // The git account, not only root, has to pass through this directory to reach its home.
  fs::permissions(d, fs::perms(0755));
  fs::create_directories(home_ / ".ssh");
  runShell("ssh-keygen -q -t ed25519 -N '' -f " + quoted((d / "host_ed25519").string()) +
           " && ssh-keygen -q -t ecdsa -N '' -f " + quoted((d / "host_ecdsa").string()));
  std::ofstream(home_ / ".ssh" / "authorized_keys");
  std::ofstream(d / "passwd") << readText("/etc/passwd") << "git:x:4242:4242:git:" << home_.string() << ":/bin/sh\n";
  // StrictModes is off because sshd would otherwise refuse authorized_keys over the owner or mode
  // of the file and its folders.
  std::ofstream(d / "sshd_config") << "Port 22\nListenAddress 127.0.0.1\n"
                                   << "HostKey " << (d / "host_ed25519").string() << "\n"
                                   << "HostKey " << (d / "host_ecdsa").string() << "\n"
                                   << "AuthorizedKeysFile " << (home_ / ".ssh" / "authorized_keys").string() << "\n"
                                   << "PidFile none\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
                                   << "KbdInteractiveAuthentication no\nAllowUsers git\nLogLevel ERROR\n";
  fixOwnership();
  // sshd sees the git account through its own copy of /etc/passwd.
  platform::ChildSpec spec;
  // unshare gives the shell its own mount namespace, so the bind mount does not show outside it.
  // The two paths arrive as $0 and $1 and need no quoting in the script. unshare and the shell
  // each replace themselves by exec, and -D keeps sshd in the foreground, so the started pid ends
  // up as sshd's own.
  spec.argv = {platform::findExecutable("unshare"), "-m", "sh", "-c",
               "mkdir -p /run/sshd && mount --bind \"$0\" /etc/passwd && exec /usr/sbin/sshd -D -f \"$1\" -E \"$1.log\"",
               (d / "passwd").string(), (d / "sshd_config").string()};
  spec.wait = false;
  spec.captureOutput = false;
  auto child = platform::runChild(spec);
  if (!child.started) { why_ = child.error; return; }
  pid_ = child.pid;
  // At most 100 polls 50 ms apart, about five seconds.
  for (int i = 0; i < 100 && !portOpen(22); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!portOpen(22)) why_ = "sshd did not start";
}

// Waits for the exit after SIGTERM, so no zombie stays behind and the daemon is gone before dir_
// is destroyed.
SshServer::~SshServer() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

// The ids are numeric because only sshd's copy of the passwd file is sure to know the name git.
void SshServer::fixOwnership() { runShell("chown -R 4242:4242 " + quoted(home_.string())); }

void SshServer::authorize(const std::string& publicKeyLine) {
  std::ofstream(home_ / ".ssh" / "authorized_keys", std::ios::app) << publicKeyLine << "\n";
  fixOwnership();
}

void SshServer::createRepository(const std::string& workspace, const std::string& name,
                                 const std::vector<std::string>& branches) {
  const fs::path bare = home_ / workspace / (name + ".git");
  const fs::path work = dir_.path() / ("work-" + name);
  std::string script = "git init -q --bare " + quoted(bare.string()) + " && git init -q " + quoted(work.string()) +
                       " && cd " + quoted(work.string()) +
                       " && git config user.email t@example.org && git config user.name t";
  for (const auto& branch : branches) {
    // An orphan checkout gives each branch a root commit of its own, so main and dev, say, share
    // no history. README is overwritten with the branch's name each time.
    script += " && git checkout -q --orphan " + quoted(branch) + " && echo " + quoted(branch) +
              " > README && git add README && git commit -qm " + quoted(branch) + " && git push -q " +
              quoted(bare.string()) + " " + quoted(branch);
  }
  // Points HEAD at the first branch, so a clone checks that one out whatever git's default branch
  // name is. The list must not be empty, as front() needs an element.
  script += " && git --git-dir=" + quoted(bare.string()) + " symbolic-ref HEAD refs/heads/" + quoted(branches.front());
  runShell(script);
  fixOwnership();
}

void SshServer::commitTo(const std::string& workspace, const std::string& name, const std::string& branch,
                         const std::string& readme) {
  const fs::path bare = home_ / workspace / (name + ".git");
  const fs::path work = dir_.path() / ("work-" + name);
  // git rejects a repository owned by another user, so root takes the bare one back for the push
  // and fixOwnership returns it. The new text must differ from the current README, or git commit
  // finds nothing to commit and runShell throws.
  runShell("cd " + quoted(work.string()) + " && git checkout -q " + quoted(branch) + " && printf %s " +
           quoted(readme) + " > README && git commit -qam update && chown -R 0:0 " + quoted(bare.string()) + " && git push -q " + quoted(bare.string()) + " " +
           quoted(branch));
  fixOwnership();
}

std::string SshServer::knownHostsLines() const {
  std::string lines;
  for (const char* key : {"host_ed25519.pub", "host_ecdsa.pub"}) {
    std::string pub = readText(dir_.path() / key);
    pub = pub.substr(0, pub.find_last_not_of(" \n") + 1);
    // A .pub line holds type, key and comment; cutting at the last space drops the comment and
    // keeps the two fields known_hosts needs after the host.
    lines += "127.0.0.1 " + pub.substr(0, pub.rfind(' ')) + "\n";
  }
  return lines;
}

}  // namespace vorla::test
