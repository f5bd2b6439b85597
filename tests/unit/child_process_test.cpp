// The child-process seam: what a child starts with and what it reports.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/child_process.h"
#include "support/env_override.h"

using namespace vorla::platform;

namespace {

// The spec arrives by value and its argv is replaced here, so a test sets the other fields and
// leaves the command to the script.
ChildResult shell(const std::string& script, ChildSpec spec = {}) {
  spec.argv = {findExecutable("sh"), "-c", script};
  return runChild(spec);
}

// The parent blocks two signals and holds a spare descriptor open. The script prints its own
// signal masks, reads stdin to its end and lists its descriptors, so whatever is inherited shows
// up in the output.
TEST(ChildProcess, StartsWithCleanSignalsStdinAndDescriptors) {
  sigset_t blocked, saved;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  // A signal mask survives both fork and exec, so without a reset on the way SigBlk would show
  // bits for SIGINT and SIGTERM.
  pthread_sigmask(SIG_BLOCK, &blocked, &saved);
  int leaked = ::open("/dev/null", O_RDONLY);  // not close-on-exec on purpose
  // With an empty stdin cat ends at once and adds nothing; on an inherited terminal it would wait
  // for typing.
  auto result = shell("grep -E '^Sig(Blk|Ign)' /proc/self/status; cat; ls /proc/self/fd | sort -n | tr '\\n' ' '");
  ::close(leaked);
  // The mask is put back before the first ASSERT, which leaves the test on failure and would
  // otherwise pass the blocked signals on to later tests.
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n0 1 2 3 ")
      << "fd 3 is the one ls opens itself";
}

TEST(ChildProcess, RunsInItsOwnFolderWithAddedVariables) {
  vorla::test::TempDir dir;
  ChildSpec spec;
  spec.cwd = dir.path().string();
  spec.envAdd = {{"VORLA_CHILD_TEST", "a b;c"}};
  const auto before = std::filesystem::current_path();
  // The blank and the semicolon in the value show that it arrives as one string, neither split nor
  // run by a shell. Status 3 cannot be mistaken for a default.
  auto result = shell("pwd; printf '%s\\n' \"$VORLA_CHILD_TEST\"; exit 3", spec);
  EXPECT_EQ(result.output, dir.path().string() + "\na b;c\n");
  EXPECT_EQ(result.exitCode, 3);
  // The working folder is shared by the whole process, so the change must happen on the child's
  // side.
  EXPECT_EQ(std::filesystem::current_path(), before);
}

// Inherited names that start with VORLA_ are dropped in whatever letter case. The match is on the
// prefix with its underscore: VORLAX and NOT_VORLA_SETTING pass. The filter does not touch envAdd,
// so a VORLA_ name given there reaches the child.
TEST(ChildProcess, TheProgramsOwnSettingsStayWithTheProgram) {
  vorla::test::EnvOverride env;
  env.set("VORLA_IDP_CLIENT_SECRET", "client-secret");
  env.set("VORLA_TOKEN", "session-token");
  env.set("Vorla_Ca_Bundle", "/etc/ca.pem");
  env.set("NOT_VORLA_SETTING", "kept");
  env.set("VORLAX", "kept too");
  ChildSpec spec;
  spec.envAdd = {{"VORLA_CHILD_TEST", "added on purpose"}};
  // grep ignores case so that a surviving Vorla_Ca_Bundle would be seen. The C locale sorts by
  // byte, which puts VORLAX before VORLA_CHILD_TEST.
  auto result = shell("env | grep -iE '^(NOT_)?VORLA' | LC_ALL=C sort", spec);
  EXPECT_EQ(result.output, "NOT_VORLA_SETTING=kept\nVORLAX=kept too\nVORLA_CHILD_TEST=added on purpose\n");
}

TEST(ChildProcess, VariablesTheCallerWithholdsStayBehindButAddedOnesAreSet) {
  vorla::test::EnvOverride env;
  env.set("CHILD_TEST_DROPPED", "inherited");
  env.set("CHILD_TEST_REPLACED", "inherited");
  env.set("CHILD_TEST_KEPT", "inherited");
  ChildSpec spec;
  // The callback sees the bare name and answers true to hold it back. CHILD_TEST_REPLACED is both
  // withheld and added, so it must appear once, with the added value.
  spec.withhold = [](std::string_view name) {
    return name.rfind("CHILD_TEST_D", 0) == 0 || name == "CHILD_TEST_REPLACED";
  };
  spec.envAdd = {{"CHILD_TEST_REPLACED", "added"}};
  auto result = shell("env | grep '^CHILD_TEST_' | LC_ALL=C sort", spec);
  EXPECT_EQ(result.output, "CHILD_TEST_KEPT=inherited\nCHILD_TEST_REPLACED=added\n");
}

// The child waits on a FIFO that only the caller's output callback feeds: the
// run ends only when the first piece reached the caller while the child ran.
TEST(ChildProcess, HandsTheOutputToTheCallerAsItComes) {
  vorla::test::TempDir dir;
  const std::string fifo = (dir.path() / "go").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string seen;
  bool answered = false;
  ChildSpec spec;
  spec.onOutput = [&](std::string_view piece) {
    seen.append(piece);
    // A piece may end in the middle of "ready", so the search runs over the text gathered so far.
    // The flag prevents a second write: the script reads the FIFO once, and opening it again
    // without a reader would block.
    if (answered || seen.find("ready\n") == std::string::npos) return;
    answered = true;
    // Opening the FIFO for writing blocks until the shell opens it for reading; the temporary
    // stream flushes and closes at the end of the statement.
    std::ofstream(fifo) << "go\n";
  };
  // The last line goes to stderr, so the test also covers both streams ending up in one output, in
  // order.
  auto result = shell("echo ready; read word < '" + fifo + "'; echo \"got $word\" >&2", spec);
  EXPECT_TRUE(answered);
  EXPECT_EQ(seen, "ready\ngot go\n");
  EXPECT_EQ(result.output, seen);
  EXPECT_FALSE(result.outputCut);
}

// END adds three bytes to each run. With kKeptOutput - 3 bytes the total fits exactly and nothing
// is cut; one byte more sets outputCut. The callback's count must match the full total even when
// the kept text is shorter.
TEST(ChildProcess, KeepsOnlyTheTailOfEndlessOutputButHandsOutEveryByte) {
  struct Case {
    size_t bytes;
    bool cut;
  } cases[] = {
      {kKeptOutput - 4, false}, {kKeptOutput - 3, false}, {kKeptOutput - 2, true}, {5 * kKeptOutput + 7, true}};
  for (const auto& c : cases) {
    size_t handed = 0;
    ChildSpec spec;
    spec.onOutput = [&](std::string_view piece) { handed += piece.size(); };
    const auto result = shell("head -c " + std::to_string(c.bytes) + " /dev/zero | tr '\\0' x; printf END", spec);
    EXPECT_EQ(handed, c.bytes + 3) << c.bytes;
    EXPECT_EQ(result.outputCut, c.cut) << c.bytes;
    EXPECT_EQ(result.output.size(), std::min(c.bytes + 3, kKeptOutput)) << c.bytes;
    // These last four bytes show that the front is dropped and the end is kept.
    EXPECT_EQ(result.output.substr(result.output.size() - 4), "xEND") << c.bytes;
  }
}

// The empty output shows that the script did not run in some other folder instead.
TEST(ChildProcess, AFolderThatCannotBeUsedRunsNothing) {
  ChildSpec spec;
  spec.cwd = "/nonexistent-vorla";
  auto result = shell("echo ran", spec);
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.error, "cannot use the folder /nonexistent-vorla: No such file or directory");
  EXPECT_EQ(result.output, "");
}

TEST(ChildProcess, AProgramThatCannotRunNamesItself) {
  ChildSpec spec;
  spec.argv = {"/nonexistent-vorla/tool", "up"};
  auto result = runChild(spec);
  EXPECT_FALSE(result.started);
  // The exec fails after the fork, yet the caller gets the system's reason along with the
  // program's path, and no process id to wait for or kill.
  EXPECT_EQ(result.error, "fork/exec /nonexistent-vorla/tool: No such file or directory");
  EXPECT_EQ(result.pid, -1);
}

TEST(ChildProcess, AChildLeftRunningIsKilledAndReaped) {
  ChildSpec spec;
  spec.argv = {findExecutable("sleep"), "30"};
  // Without waiting, runChild returns while sleep still runs, and the caller becomes responsible
  // for ending the process.
  spec.wait = false;
  spec.captureOutput = false;
  auto result = runChild(spec);
  ASSERT_TRUE(result.started) << result.error;
  // With WNOHANG, 0 means the child exists and has not ended; nothing is reaped by this call.
  ASSERT_EQ(::waitpid(result.pid, nullptr, WNOHANG), 0) << "still running";
  EXPECT_EQ(killChild(result.pid), "");
  // killChild has already collected the exit status, so the kernel knows no such child any more
  // and reports ECHILD.
  EXPECT_EQ(::waitpid(result.pid, nullptr, WNOHANG), -1) << "no zombie left to wait for";
  EXPECT_EQ(errno, ECHILD);
}

// A descriptor that becomes readable when the process ends, whoever its parent is.
int watchEnd(int pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// A time of 0 only looks at the present state. A timeout and a failed poll both read as "not
// ended".
bool endsWithin(int pidfd, int ms) {
  pollfd ended{pidfd, POLLIN, 0};
  return ::poll(&ended, 1, ms) == 1;
}

// The child starts a grandchild and hands its process id through a FIFO.
TEST(ChildProcess, AKilledChildTakesWhatItStartedAlong) {
  const struct Case {
    const char* what;
    bool wait;
  } cases[] = {{"started without waiting", false}, {"waited for, killed from another thread", true}};
  for (const auto& c : cases) {
    vorla::test::TempDir dir;
    const std::string fifo = (dir.path() / "grandchild").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ChildSpec spec;
    // The shell writes the id of its background sleep into the FIFO and then stays in wait, so
    // both processes are alive when the test kills the child.
    spec.argv = {findExecutable("sh"), "-c", "sleep 300 & echo $! > '" + fifo + "'; wait"};
    spec.wait = c.wait;
    std::promise<int> started;
    spec.onStarted = [&started](int pid) { started.set_value(pid); };
    // In the waiting case runChild does not return until the child ends, so it runs on a thread of
    // its own and onStarted passes the process id out through the promise.
    std::future<ChildResult> run = std::async(std::launch::async, [&spec] { return runChild(spec); });
    const int child = started.get_future().get();
    int grandchild = 0;
    // This open blocks until the shell opens the other end, so the grandchild exists once its id
    // is read.
    std::ifstream(fifo) >> grandchild;
    ASSERT_GT(grandchild, 0) << c.what;
    // Both are opened before the kill: a pidfd stays tied to its process even if the number is
    // used again later.
    const int childEnd = watchEnd(child), grandchildEnd = watchEnd(grandchild);
    ASSERT_GE(grandchildEnd, 0) << c.what;
    // A group id equal to the process id lets one signal to the group reach the grandchild as
    // well.
    EXPECT_EQ(::getpgid(child), child) << c.what << ": the child heads a group of its own";
    EXPECT_FALSE(endsWithin(grandchildEnd, 0)) << c.what;

    EXPECT_EQ(killChild(child), "") << c.what;
    const bool gone = endsWithin(grandchildEnd, 10000);
    EXPECT_TRUE(gone) << c.what << ": the grandchild is gone too";
    if (!gone) ::kill(grandchild, SIGKILL);  // it holds the output pipe the waiting run reads
    // Its exit status goes to whichever reaps it first: killChild or the waiting run.
    EXPECT_TRUE(run.get().started) << c.what;
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), -1) << c.what << ": no zombie left to wait for";
    ::close(childEnd);
    ::close(grandchildEnd);
  }
}

// A child nobody can end by its id goes where the program's own Ctrl-C goes.
TEST(ChildProcess, OnlyAChildThatCanBeEndedLeavesTheProgramsGroup) {
  // The fifth field of the stat line is the process group. This spec waits and has neither
  // onStarted nor a time limit, so the child stays in the caller's group.
  auto result = shell("read -r _ _ _ _ group _ < /proc/$$/stat; echo $group");
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.output, std::to_string(::getpgrp()) + "\n");
}

TEST(ChildProcess, ExecutablesComeOnlyFromAbsolutePathDirectories) {
  vorla::test::TempDir dir;
  vorla::test::EnvOverride env;
  // The two relative entries and an empty folder come first; the search must pass them and still
  // find git in /usr/bin.
  env.set("PATH", std::string(".:relative:") + dir.path().string() + ":/usr/bin:/bin");
  EXPECT_EQ(findExecutable("git"), "/usr/bin/git");
  EXPECT_EQ(findExecutable("no-such-tool-vorla"), "");
  EXPECT_EQ(findExecutable("./git"), "");
}

}  // namespace

// The state letter of a process in /proc ('Z' for a zombie), or 0 once it is gone.
char processState(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  // The program name stands in parentheses and may hold blanks or parentheses itself, so the last
  // one counts: in "12 (a) b) S 1" the state S is two places after it.
  const size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

// A child with a time limit: one that ends in time is left alone; one that
// outlives the limit is ended with whatever it started, however it waits.
TEST(ChildProcess, AChildPastItsTimeLimitIsEndedWithWhatItStarted) {
  struct Case {
    const char* name;
    std::string script;
    bool timedOut;
  } cases[] = {
      {"EndsInTime", "echo started; echo done", false},
      {"WaitsOnAChildOfItsOwn", "sleep 1000 & echo started $!; wait", true},
      {"ClosesItsOutputAndStays", "sleep 1000 >/dev/null 2>&1 & echo started $!; exec >&- 2>&-; wait", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildSpec spec;
    // The limit is short where it must strike and long where it must not.
    spec.timeLimit = std::chrono::milliseconds(c.timedOut ? 300 : 20'000);
    const auto before = std::chrono::steady_clock::now();
    const ChildResult result = shell(c.script, spec);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_EQ(result.timedOut, c.timedOut);
    EXPECT_EQ(result.exitCode, c.timedOut ? 128 + SIGKILL : 0);
    // The bound is below the 20 second limit too, so a child that ends early must not keep the
    // caller until its limit.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    EXPECT_TRUE(result.output.starts_with("started")) << result.output;
    // The process it started ends too.
    const std::string other = result.output.substr(std::min(result.output.size(), result.output.find(' ') + 1));
    if (!c.timedOut || other.empty()) continue;
    const std::string pid = other.substr(0, other.find('\n'));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The end of the other process is not immediate, so it gets up to five seconds. A zombie
    // counts as ended: it runs no more and only awaits its parent.
    while (processState(pid) != 0 && processState(pid) != 'Z' && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const char state = processState(pid);
    EXPECT_TRUE(state == 0 || state == 'Z') << "process " << pid << " still runs: " << state;
  }
}
