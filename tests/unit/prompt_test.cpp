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
  };
  for (const auto& c : cases) {
    test::ConsoleCapture console(c.keys);
    EXPECT_EQ(promptText("Login"), c.answer) << c.what;
    EXPECT_EQ(console.out().rfind("Login: ", 0), 0u) << c.what;
  }
}

TEST(Prompt, PasswordEchoesStars) {
  test::ConsoleCapture console("s3cret\r");
  EXPECT_EQ(promptPassword("Password"), "s3cret");
  EXPECT_EQ(console.out(), "Password: ******\n");
}

TEST(Confirm, OnlyALowerCaseYGoesOn) {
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
  EXPECT_EQ(test::exitStatusOf([] { confirmOrBye("Are you sure to proceed"); }), std::nullopt);
}

}  // namespace
}  // namespace vorla::console
