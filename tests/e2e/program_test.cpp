// The real program in a pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>

#include "support/e2e_home.h"
#include "support/skip_or_fail.h"

namespace vorla {
namespace {

using test::PtyProcess;

// A home directory of its own, with an environment file pointing at loopback.
class ProgramTest : public ::testing::Test {
 protected:
  // The home variables point into the fixture's directory, and the empty bus address keeps the
  // program off the session bus of whoever runs the tests. The caller owns the process.
  std::unique_ptr<PtyProcess> run(const std::vector<std::string>& args) {
    return PtyProcess::spawn(VORLA_BINARY, args,
                             {"HOME=" + e2e_.home().string(), "USERPROFILE=" + e2e_.home().string(),
                              "DBUS_SESSION_BUS_ADDRESS="});
  }

  test::E2EHome e2e_;
};

TEST_F(ProgramTest, NoArgumentsShowsTheBannerAndEndsWithZero) {
  auto program = run({});
  EXPECT_EQ(program->waitExit(), 0);
  EXPECT_NE(program->output().find("You can easily get all you need to work on a microservice."),
            std::string::npos);
  EXPECT_NE(program->output().find("Operations Commands"), std::string::npos);
}

TEST_F(ProgramTest, UnknownCommandEndsWithOne) {
  auto program = run({"nosuch"});
  EXPECT_EQ(program->waitExit(), 1);
  EXPECT_NE(program->output().find("The following argument was not expected: nosuch"),
            std::string::npos);
}

TEST_F(ProgramTest, CtrlCAtTheLoginPromptRestoresTheTerminal) {
  auto program = run({"promote"});
  // The signal must not be sent before the prompt is up, or the terminal would have no changed
  // settings to restore.
  if (!program->waitFor("Login: ", std::chrono::milliseconds(5000))) {
    VORLA_SKIP_OR_FAIL() << "the login does not prompt in this build:\n" << program->output();
  }
  program->signal(SIGINT);
  // Ctrl-C counts as a normal end with status 0, unlike the two signals in the next test.
  EXPECT_EQ(program->waitExit(), 0);
  EXPECT_NE(program->output().find("The program is killed by the user"), std::string::npos);
  const termios settings = program->terminalSettings();
  // Echo and line mode are what a raw prompt switches off; left off, the user's shell would show
  // no typing.
  EXPECT_TRUE(settings.c_lflag & ECHO);
  EXPECT_TRUE(settings.c_lflag & ICANON);
}

TEST_F(ProgramTest, HangUpAndQuitAtTheLoginPromptRestoreTheTerminalAndEndByTheSignal) {
  for (int sig : {SIGHUP, SIGQUIT}) {
    auto program = run({"promote"});
    if (!program->waitFor("Login: ", std::chrono::milliseconds(5000))) {
      VORLA_SKIP_OR_FAIL() << "the login does not prompt in this build:\n" << program->output();
    }
    // Taken while the prompt is up. If echo were still on here, finding it on after the end would
    // prove nothing.
    const termios before = program->terminalSettings();
    EXPECT_FALSE(before.c_lflag & ECHO) << "the prompt runs in raw mode";
    program->signal(sig);
    // No exit status means that the signal itself ended the process, so the parent can see which
    // one it was. The terminal must be restored before that.
    EXPECT_EQ(program->waitExit(), std::nullopt) << strsignal(sig);
    EXPECT_EQ(program->endingSignal(), sig);
    const termios after = program->terminalSettings();
    EXPECT_TRUE(after.c_lflag & ECHO) << strsignal(sig);
    EXPECT_TRUE(after.c_lflag & ICANON) << strsignal(sig);
  }
}

}  // namespace
}  // namespace vorla
