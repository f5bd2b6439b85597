// The widgets and the Ctrl-C watcher on a real pseudo-terminal: the code runs
// in a forked child of the test binary, the test types at the terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include "console/interrupt_watcher.h"
#include "console/io.h"
#include "console/prompt.h"
#include "console/select_list.h"
#include "console/spinner.h"
#include "support/pty_process.h"

namespace vorla {
namespace {

using test::PtyProcess;

// True only when echo, line input and signal keys are all on; a false result therefore means that
// at least one is off, not that all are.
bool cookedMode(const termios& settings) {
  return (settings.c_lflag & ECHO) && (settings.c_lflag & ICANON) && (settings.c_lflag & ISIG);
}

// Runs in the forked child, so the chosen index can reach the test only as text on the terminal.
int chooseAndPrint() {
  console::SelectList list;
  list.label = "Choose a cluster";
  list.chosenCaption = "ClusterDescr:";
  for (int i = 0; i < 6; ++i) {
    std::string name = "row" + std::to_string(i);
    list.rows.push_back({name, name, name, {}});
  }
  size_t chosen = console::selectFromList(list);
  io::out() << "chosen=" << chosen << "\n" << std::flush;
  return 0;
}

TEST(TerminalSession, ArrowKeysInARealTerminal) {
  struct Case {
    std::string keys;
    std::string chosen;
  } cases[] = {{"\x1b[B\x1b[B\r", "chosen=2"}, {"\x1b[C\x1b[A\r", "chosen=4"}, {"\x1b[B\x03", "chosen=0"}};
  // Two Downs from row 0 give 2. Right followed by Up gives 4, one above the last row, 5. Ctrl-C
  // after a Down gives 0, not the marked row 1, and the process still exits normally.
  for (const auto& c : cases) {
    auto child = PtyProcess::fork(chooseAndPrint);
    // Waiting for a drawn row makes sure the list is running before its terminal mode is checked
    // and the keys are typed.
    ASSERT_TRUE(child->waitFor("row4")) << child->output();
    EXPECT_FALSE(cookedMode(child->terminalSettings()));  // raw mode while the list runs
    child->write(c.keys);
    EXPECT_TRUE(child->waitFor(c.chosen)) << child->output();
    EXPECT_EQ(child->waitExit(), 0);
    // Read after the child has exited, so this shows what the list left behind.
    EXPECT_TRUE(cookedMode(child->terminalSettings()));
    EXPECT_NE(child->output().find("\x1b[32mrow"), std::string::npos);
  }
}

// Each body blocks in a prompt until the signal arrives. The bodies return 5, so an exit code of 0
// can only come from the watcher ending the process.
TEST(TerminalSession, CtrlCSignalRestoresTheTerminalAndEndsWithZero) {
  const std::string killed = "\r\n\r\n\r\nThe program is killed by the user\r\n\r\n";
  struct Case {
    const char* what;
    int (*body)();
    std::string waitFor;
    std::string beforeMessage;  // what the output holds right before the message
    // False means the mode goes unchecked, not that cooked mode is expected.
    bool rawWhenSignalled;
  } cases[] = {
      {"at a prompt",
       [] {
         console::startInterruptWatcher();
         console::promptText("Login");
         return 5;  // not reached: the watcher ends the process
       },
       "Login: ", "Login: ", true},
      // The spinner's line is erased before the three empty lines, and no
      // frame is drawn after the message.
      {"while the spinner runs",
       [] {
         console::startInterruptWatcher();
         console::Spinner spinner;
         spinner.start();
         // Keeps the main flow blocked while the spinner draws from its own thread.
         console::promptText("");
         return 5;
       },
       "Waiting: ", "\r\x1b[2K\x1b[?25h", false},
  };
  for (const auto& c : cases) {
    auto child = PtyProcess::fork(c.body);
    ASSERT_TRUE(child->waitFor(c.waitFor)) << c.what << child->output();
    if (c.rawWhenSignalled) {
      EXPECT_FALSE(cookedMode(child->terminalSettings())) << c.what;
    }
    child->signal(SIGINT);
    EXPECT_EQ(child->waitExit(), 0) << c.what;
    const std::string out = child->output();
    // Must hold before the subtractions below: on a shorter output the unsigned positions would
    // wrap and substr would throw.
    ASSERT_GE(out.size(), killed.size() + c.beforeMessage.size()) << c.what << out;
    // Compares the very end of the output, so anything printed after the message fails the test.
    EXPECT_EQ(out.substr(out.size() - killed.size()), killed) << c.what << out;
    EXPECT_EQ(out.substr(out.size() - killed.size() - c.beforeMessage.size(), c.beforeMessage.size()),
              c.beforeMessage)
        << c.what << out;
    EXPECT_TRUE(cookedMode(child->terminalSettings())) << c.what;
  }
}

// While a SignalOwnership is alive, its callback replaces the watcher's usual ending: the exit
// code is the callback's 1 and the usual message is absent.
TEST(TerminalSession, ACommandCanOwnTheSignals) {
  auto child = PtyProcess::fork([] {
    console::startInterruptWatcher();
    // Has to stay in scope for as long as the prompt blocks, since the signal arrives during that
    // wait.
    console::SignalOwnership owner([] {
      io::out() << "stream stopped\n";
      console::endProcessNow(1);
    });
    console::promptText("Following");
    return 5;
  });
  ASSERT_TRUE(child->waitFor("Following: ")) << child->output();
  child->signal(SIGTERM);
  EXPECT_EQ(child->waitExit(), 1);
  EXPECT_NE(child->output().find("stream stopped"), std::string::npos);
  EXPECT_EQ(child->output().find("killed by the user"), std::string::npos);
  EXPECT_TRUE(cookedMode(child->terminalSettings()));
}

}  // namespace
}  // namespace vorla
