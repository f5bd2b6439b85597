// The child-process seam: what a child starts with and what it reports.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "platform/child_process.h"
#include "support/env_override.h"

using namespace vorla::platform;

namespace {

ChildResult shell(const std::string& script, ChildSpec spec = {}) {
  spec.argv = {findExecutable("sh"), "-c", script};
  return runChild(spec);
}

TEST(ChildProcess, StartsWithCleanSignalsStdinAndDescriptors) {
  sigset_t blocked, saved;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &blocked, &saved);
  int leaked = ::open("/dev/null", O_RDONLY);  // not close-on-exec on purpose
  auto result = shell("grep -E '^Sig(Blk|Ign)' /proc/self/status; cat; ls /proc/self/fd | sort -n | tr '\\n' ' '");
  ::close(leaked);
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
  auto result = shell("pwd; printf '%s\\n' \"$VORLA_CHILD_TEST\"; exit 3", spec);
  EXPECT_EQ(result.output, dir.path().string() + "\na b;c\n");
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST(ChildProcess, AFolderThatCannotBeUsedRunsNothing) {
  ChildSpec spec;
  spec.cwd = "/nonexistent-vorla";
  auto result = shell("echo ran", spec);
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.error, "cannot use the folder /nonexistent-vorla: No such file or directory");
  EXPECT_EQ(result.output, "");
}

TEST(ChildProcess, ExecutablesComeOnlyFromAbsolutePathDirectories) {
  vorla::test::TempDir dir;
  vorla::test::EnvOverride env;
  env.set("PATH", std::string(".:relative:") + dir.path().string() + ":/usr/bin:/bin");
  EXPECT_EQ(findExecutable("git"), "/usr/bin/git");
  EXPECT_EQ(findExecutable("no-such-tool-vorla"), "");
  EXPECT_EQ(findExecutable("./git"), "");
}

}  // namespace
