/*
 * Scripted key bytes go through a console capture into the text, password and yes/no prompts, and
 * the tests compare the returned answer with the bytes echoed. Each capture has to exist before
 * its prompt runs, because it supplies the keys, and its output is read afterwards. The confirm
 * tests also check whether the call returns or ends the process.
 */
#include <gtest/gtest.h>

#include "console/confirm.h"
#include "console/prompt.h"
#include "support/console_capture.h"

namespace vorla::console {
namespace {

TEST(Prompt, TypedTextWithBackspaceAndEndings) {
  struct Case {
    const char* what;
    std::string keys;
    std::string answer;
  } cases[] = {
      {"enter", "mario\r", "mario"},
      {"newline", "mario\nrest", "mario"},
      {"backspace", "marx\x7fio\r", "mario"},
      {"backspace on empty", "\x08\x08ok\r", "ok"},
      {"ctrl-c", "mar\x03io\r", ""},
      {"ended input", "mario", ""},
      {"arrows ignored", "a\x1b[Db\r", "ab"},
      {"ctrl+up consumed whole", "ab\x1b[1;5A\r", "ab"},
      {"shift+right consumed whole", "a\x1b[1;2Cb\r", "ab"},
      {"mouse report consumed whole", "a\x1b[<0;10;5Mb\r", "ab"},
      {"ss3 arrow", "a\x1bOAb\r", "ab"},
      {"osc ended by BEL", "a\x1b]52;c;Y3VybA==\x07" "b\r", "ab"},
      {"osc ended by ESC backslash", "a\x1b]0;title\x1b\\b\r", "ab"},
      {"delete key", "ab\x1b[3~\r", "ab"},
      {"backspace erases a whole character", "caf\xc3\xa8\x7f\xc3\xa9\r", "caf\xc3\xa9"},
      {"backspace erases a four-byte character", "a\xf0\x9f\x98\x80\x7f\r", "a"},
  };
  for (const auto& c : cases) {
    test::ConsoleCapture console(c.keys);
    EXPECT_EQ(promptText("Login"), c.answer) << c.what;
    // rfind with position 0 is a prefix test, so the label is checked but the echo after it is
    // not.
    EXPECT_EQ(console.out().rfind("Login: ", 0), 0u) << c.what;
  }
}

TEST(Prompt, PasswordEchoesStars) {
  test::ConsoleCapture console("s3cret\r");
  EXPECT_EQ(promptPassword("Password"), "s3cret");
  EXPECT_EQ(console.out(), "Password: ******\n");
}

TEST(Prompt, PasswordShowsOneStarPerCharacterAndErasesOne) {
  // Three characters echo three stars though they take five bytes; DEL wipes one star with "\b
  // \b", then x adds another.
  test::ConsoleCapture console("p\xc3\xa8\xc3\xa8\x7fx\r");
  EXPECT_EQ(promptPassword("Password"), "p\xc3\xa8x");
  EXPECT_EQ(console.out(), "Password: ***\b \b*\n");
}

TEST(Confirm, OnlyALowerCaseYGoesOn) {
  // Nothing is trimmed or folded: " y", "yes", a bare Enter and ended input all refuse.
  struct Case {
    std::string keys;
    bool accepted;
  } cases[] = {{"y\r", true}, {"Y\r", false}, {"yes\r", false}, {"\r", false}, {"", false}, {" y\r", false}};
  for (const auto& c : cases) {
    test::ConsoleCapture console(c.keys);
    EXPECT_EQ(askConfirm("Are you sure to proceed"), c.accepted) << c.keys;
  }
}

TEST(Confirm, RefusalSaysByeAndEndsWithZero) {
  test::ConsoleCapture console("Y\r");
  EXPECT_EQ(test::exitStatusOf([] { confirmOrBye("Are you sure to proceed"); }), 0);
  EXPECT_EQ(console.out(), "Are you sure to proceed [y/N]: Y\n\nBye\n\n");
}

TEST(Confirm, AcceptanceReturns) {
  test::ConsoleCapture console("y\r");
  // nullopt means the call returned without ending the process.
  EXPECT_EQ(test::exitStatusOf([] { confirmOrBye("Are you sure to proceed"); }), std::nullopt);
}

}  // namespace
}  // namespace vorla::console
