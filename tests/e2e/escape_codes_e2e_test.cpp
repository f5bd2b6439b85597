// Colour codes of the real program on a terminal, with and without NO_COLOR.
#include <gtest/gtest.h>

#include "support/pty_process.h"
#include "support/temp_home.h"

namespace vorla {
namespace {

// Runs help on a pseudo-terminal with a fresh home. The caller's entries follow the two base ones,
// and waiting for the exit first makes the returned output complete.
std::string listingOnATerminal(const std::vector<std::string>& env) {
  test::TempHome home;
  std::vector<std::string> all = {"HOME=" + home.path().string(), "CLICOLOR_FORCE="};
  all.insert(all.end(), env.begin(), env.end());
  auto program = test::PtyProcess::spawn(VORLA_BINARY, {"help"}, all);
  EXPECT_EQ(program->waitExit(), 0);
  return program->output();
}

TEST(EscapeCodesE2E, TerminalKeepsTheYellowSummariesAndNoColorDropsThem) {
  // 33 selects yellow and 0 resets it, so the colour must end before the two spaces and the
  // summary text.
  const std::string yellowPromote = "\x1b[33mpro\x1b[0m  Promote builds between stages";
  EXPECT_NE(listingOnATerminal({"NO_COLOR="}).find(yellowPromote), std::string::npos);
  const std::string plain = listingOnATerminal({"NO_COLOR=1"});
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  // Without colour the padding between the name and its tag must stay.
  EXPECT_NE(plain.find("promote              pro  Promote builds between stages"), std::string::npos);
}

}  // namespace
}  // namespace vorla
