// A git server that accepts the connection and then says nothing: the clone
// (both ways), the pull and the refresh's fetch end with their usual failure
// texts once the (shortened) time-outs pass, and a clone stopped by SIGTERM
// leaves nothing behind.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "console/colors.h"
#include "console/interrupt_watcher.h"
#include "platform/signals.h"
#include "scm/git_clone.h"
#include "scm/git_refresh.h"
#include "scm/git_transport.h"
#include "support/console_capture.h"
#include "support/skip_or_fail.h"
#include "support/ssh_server.h"
#include "support/temp_home.h"

using namespace vorla;
namespace fs = std::filesystem;

namespace {

// Listens on 127.0.0.2:22 (the SSH port of the clone addresses) and keeps
// every connection open without a byte. Needs the private network namespace.
class SilentServer {
 public:
  // On failure the reason goes to why_ and no thread starts; SetUp reads it through unavailable().
  // The || chain stops at the first failing call, so errno belongs to that one.
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(22);
    address.sin_addr.s_addr = htonl(0x7f000002);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 8) != 0) {
      why_ = std::string("cannot listen on 127.0.0.2:22: ") + std::strerror(errno);
      return;
    }
    thread_ = std::thread([this] {
      // The sockets are kept, not closed: a closed connection would fail the client at once
      // instead of letting its time-out run. The loop ends when accept4 returns a negative value.
      for (int c; (c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) accepted_.push_back(c);
    });
  }
  ~SilentServer() {
    // Shutting the listening socket down wakes the blocked accept4, so the join can finish. The
    // descriptor is closed last, so its number cannot be reused while the thread still uses it.
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    for (int c : accepted_) ::close(c);
    if (fd_ >= 0) ::close(fd_);
  }
  const std::string& unavailable() const { return why_; }

 private:
  int fd_ = -1;
  std::string why_;
  // Written only by the accept thread and read only after the join, so it needs no lock.
  std::vector<int> accepted_;
  std::thread thread_;
};

// The key file decides which way the clone goes, and each way words its time-out differently;
// errorHolds is the part expected in the error.
struct KeyCase {
  const char* name;
  const char* keyFile;
  const char* errorHolds;
};
// Found by gtest through the argument's namespace, so failures show the case name instead of raw
// bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

const KeyCase kKeys[] = {
    {"Library", "id_ed25519", "the git server did not complete the connection within 1 seconds"},
    {"Executable", "id_rsa", "Connection timed out during banner exchange"},
};

class SilentGitServer : public ::testing::TestWithParam<KeyCase> {
 protected:
  void SetUp() override {
    if (!server_.unavailable().empty()) VORLA_SKIP_OR_FAIL() << server_.unavailable();
    console::initColors();
    const fs::path ssh = home_.path() / ".ssh";
    fs::create_directories(ssh);
    test::runShell("cd " + test::quoted(ssh.string()) +
                   " && ssh-keygen -q -t ed25519 -N '' -f id_ed25519 && ssh-keygen -q -t rsa -b 2048 -N '' -f id_rsa"
                   " && : > known_hosts");
    session_.UrlGit = "127.0.0.2";
    session_.WorkspaceGit = "ws";
    // sshTimeouts() hands out a reference to settings shared by the process, so the values are
    // kept here and put back in TearDown.
    saved_ = scm::sshTimeouts();
  }
  void TearDown() override { scm::sshTimeouts() = saved_; }
  static void shortTimeouts() {
    // This 1 is the number in the expected text "within 1 seconds"; change both together.
    scm::sshTimeouts().connect = std::chrono::seconds(1);
    scm::sshTimeouts().aliveInterval = std::chrono::seconds(1);
    scm::sshTimeouts().aliveCountMax = 1;
  }
  fs::path component() const { return home_.path() / "vorlasdk" / "ms" / "comp"; }
  // Lists what lies next to the clone's target, so a leftover partial folder shows up as a second
  // name beside "src".
  std::vector<std::string> componentEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(component())) names.push_back(e.path().filename().string());
    return names;
  }

  SilentServer server_;
  test::TempHome home_;
  LoginRes session_;
  RepoListStruct repo_{"comp", "repo", "1"};
  scm::SshTimeouts saved_;
};

TEST_P(SilentGitServer, TheCloneEndsWithItsFailureTextAndLeavesNothingBeside) {
  shortTimeouts();
  fs::create_directories(component() / "src");
  std::optional<util::Result<GitRepository>> result;
  auto run = test::capture([&] {
    result = CloneRepo(session_, (component() / "src").string(), "main", repo_, GetParam().keyFile);
  });
  // Must come before any use of result: if CloneRepo ended the run, the optional would still be
  // empty.
  ASSERT_FALSE(run.exitStatus.has_value()) << run.out;
  ASSERT_FALSE(result->ok());
  EXPECT_EQ(result->error().rfind("clone git repo error:", 0), 0u) << result->error();
  EXPECT_NE(result->error().find(GetParam().errorHolds), std::string::npos) << result->error();
  EXPECT_EQ(componentEntries(), std::vector<std::string>{"src"});
  EXPECT_TRUE(fs::is_empty(component() / "src"));
}

// The program's exit path (SIGTERM through the interrupt watcher) in a child
// process that clones with the usual time-outs; killed once it says "Cloning:".
TEST_P(SilentGitServer, ACloneKilledAtCloningLeavesNoPartialFolder) {
  fs::create_directories(component() / "src");
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child must never return into gtest, or it would run the remaining tests a second time. It
  // ends through the watcher, or with status 3 if that never happens.
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    // Comes before the watcher starts, as new threads inherit the signal mask of the thread that
    // creates them.
    platform::blockTerminationSignals();
    console::startInterruptWatcher();
    (void)CloneRepo(session_, (component() / "src").string(), "main", repo_, GetParam().keyFile);
    ::sleep(60);  // the interrupt watcher ends the process; the main flow must not end it first
    ::_exit(3);
  }
  ::close(out[1]);
  std::string said;
  char buf[256];
  // The line may arrive split over several reads, so the collected text is searched. The search
  // comes before the read, so the loop does not block once the line is there.
  for (ssize_t n; said.find(" + Cloning: repo\n") == std::string::npos && (n = ::read(out[0], buf, sizeof buf)) > 0;)
    said.append(buf, static_cast<size_t>(n));
  ASSERT_NE(said.find(" + Cloning: repo\n"), std::string::npos) << said;
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  // Reads until end of file, which comes only when every process holding the write end has closed
  // it. That is why the parent closed its own copy first.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Tells an orderly exit from death by the signal itself, for which WIFEXITED is false, and from
  // the child's fallback status 3.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << said;
  EXPECT_NE(said.find("The program is killed by the user"), std::string::npos) << said;
  EXPECT_EQ(componentEntries(), std::vector<std::string>{"src"}) << said;
  EXPECT_TRUE(fs::is_empty(component() / "src"));
}

INSTANTIATE_TEST_SUITE_P(Keys, SilentGitServer, ::testing::ValuesIn(kKeys));

// A plain TEST_F has no parameter, so GetParam must not be called here and the key is named
// directly. With this same key the pull gives the library's text and the fetch the executable's.
TEST_F(SilentGitServer, ThePullAndTheRefreshsFetchEndTooWithTheirUsualFailures) {
  shortTimeouts();
  const fs::path copy = home_.path() / "copy";
  // The remote is added by hand, since no clone from this server can complete.
  test::runShell("git init -q -b main " + test::quoted(copy.string()) + " && git -C " + test::quoted(copy.string()) +
                 " remote add origin git@127.0.0.2:ws/repo.git");
  std::string pulled;
  test::capture([&] { pulled = PullBranch(GitRepository{copy.string()}, "main", "id_ed25519"); });
  EXPECT_NE(pulled.find("the git server did not complete the connection within 1 seconds"), std::string::npos)
      << pulled;

  auto fetch = test::capture([&] { GitFetch(copy.string(), "id_ed25519"); });
  // Unlike a failed merge, a failed fetch returns to its caller; 128 is git's status for a fatal
  // error.
  EXPECT_FALSE(fetch.exitStatus.has_value());
  EXPECT_NE(fetch.out.find("Connection timed out during banner exchange"), std::string::npos) << fetch.out;
  EXPECT_NE(fetch.out.find("exit status 128\n" + console::taskError() + "\n"), std::string::npos) << fetch.out;
}

}  // namespace
