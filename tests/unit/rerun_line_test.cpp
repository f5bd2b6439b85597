// The command line that runs a command again: shell words for odd values,
// yes/no answers as bare options, the login's answer last, and the line only
// on a terminal.
#include <gtest/gtest.h>

#include "choosers/answers.h"
#include "support/console_capture.h"
#include "util/shell_word.h"

namespace vorla {
namespace {

struct WordCase {
  const char* text;
  const char* word;
};

TEST(ShellWordTest, QuotesOnlyWhatTheShellWouldChange) {
  const WordCase cases[] = {
      {"GKE", "GKE"},
      {"ms-settings_api.v2/x:y,z@a%b+c=d", "ms-settings_api.v2/x:y,z@a%b+c=d"},
      {"Alpha cluster", "'Alpha cluster'"},
      {"it's", "'it'\\''s'"},
      {"''", "''\\'''\\'''"},
      {"", "''"},
      {"$HOME", "'$HOME'"},
      {"a;rm -rf ~", "'a;rm -rf ~'"},
      {"`x`*?", "'`x`*?'"},
      {"tab\there", "'tab\there'"},
      {"città", "'città'"},
      {"-1", "-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(shellWord(c.text), c.word) << c.text;
}

TEST(RerunLineTest, WritesEachAnswerTakenInOrderTheLoginsLast) {
  choosers::Answers answers("promote --canary");
  answers.recordAtLogin("tenant", "Acme Stores");
  answers.record("cluster", "Alpha cluster");
  answers.record("env", "y");  // a value that reads like a yes stays a value
  answers.recordYesNo("ignore-lock", true);
  answers.record("container", "a");
  answers.record("container", "b");
  answers.recordYesNo("publish-design", false);
  answers.recordYesNo("yes", true);
  EXPECT_EQ(choosers::rerunCommandLine(answers),
            "vorlasdk promote --canary --cluster 'Alpha cluster' --env y --ignore-lock "
            "--container a --container b --no-publish-design --yes --tenant 'Acme Stores'");
}

TEST(RerunLineTest, PrintedOnlyOnATerminalAfterAQuestion) {
  struct Case {
    bool terminal, asked;
    const char* out;
  } cases[] = {{true, true, "Run it again without questions: vorlasdk envstatus --env 'a?b'\n"},
               {false, true, ""},
               {true, false, ""}};
  for (const auto& c : cases) {
    choosers::Answers answers("envstatus");
    answers.record("env", "a\nb");  // control characters never reach the terminal
    if (c.asked) answers.noteAsked();
    test::ConsoleCapture console("", c.terminal);
    choosers::printRerunLine(&answers);
    EXPECT_EQ(console.out(), c.out) << c.terminal << c.asked;
  }
}

TEST(AnswersTest, TakesRepeatedAnswersInTurn) {
  choosers::Answers answers;
  EXPECT_FALSE(answers.takeGiven("container"));
  EXPECT_FALSE(answers.everyGivenTaken("container"));
  answers.give("container", "a");
  answers.give("container", "b");
  EXPECT_FALSE(answers.everyGivenTaken("container"));
  EXPECT_EQ(answers.takeGiven("container"), "a");
  EXPECT_EQ(answers.takeGiven("container"), "b");
  EXPECT_TRUE(answers.everyGivenTaken("container"));
  EXPECT_FALSE(answers.takeGiven("container"));
}

}  // namespace
}  // namespace vorla
