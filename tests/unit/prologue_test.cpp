/*
 * Runs commands through their common frame: header, tool check, login, the implementation and the
 * footer. A fake environment supplies the login result and the missing tools, and records which
 * steps were reached and with what values. Login failure and missing tools both stop the run
 * before the implementation, but with different exit statuses. The output is captured without
 * colors, so the texts can be compared directly.
 */
#include <gtest/gtest.h>

#include "cli/prologue.h"
#include "console/colors.h"
#include "session/flag_map.h"
#include "support/console_capture.h"
#include "support/fake_command_env.h"

namespace vorla::cli {
namespace {

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

struct Outcome {
  // Empty when runCommand returned without ending the process.
  std::optional<int> status;
  std::string out;
};

// Runs one command by name and collects its output and exit status. The name must be a known
// command, because the lookup result is dereferenced unchecked. Colors are initialised first and
// then blanked, and the output is read while the capture is still alive.
Outcome runNamed(const std::string& name, Options options, test::CommandRecord& record,
                 const std::string& loginErr = "0", const std::string& missing = "") {
  console::initColors();
  console::commandColors().blank();
  test::ConsoleCapture console;
  Outcome outcome;
  outcome.status = test::exitStatusOf([&] {
    runCommand(*findCommand(name), options, {"arg"}, test::fakeCommandEnv(record, loginErr, missing));
  });
  outcome.out = console.out();
  return outcome;
}

TEST(Prologue, ExitStatusesAndFraming) {
  struct Case {
    const char* name;
    std::string token, loginErr, missing;
    std::optional<int> status;
    size_t headers;
    bool footer, implementationRan;
    // A header count of 1 means the run stopped between the first header and the second, which
    // follows a good login. A token hides header and footer for configMapRegen, deploymentLog and
    // virtualServiceRegen, but not for envstatus. Status 1 is not always a failure to run:
    // mergeToMaster ends with it after its implementation ran. Missing tools end with 0 and no
    // login, a login error of "-1" or an empty one with 1.
    int logins;
  } cases[] = {
      {"promote", "", "0", "", 0, 2, true, true, 1},
      {"mergeToMaster", "", "0", "", 1, 2, true, true, 1},
      {"configMapRegen", "", "0", "", 1, 2, true, true, 1},
      {"configMapRegen", "tok", "0", "", 1, 0, false, true, 1},
      {"deploymentLog", "tok", "0", "", 0, 0, false, true, 1},
      {"envstatus", "tok", "0", "", 0, 2, true, true, 1},
      {"promote", "", "-1", "", 1, 1, false, false, 1},
      {"promote", "", "", "", 1, 1, false, false, 1},
      {"virtualServiceRegen", "tok", "-1", "", 1, 0, false, false, 1},
      {"promote", "", "42", "", 0, 2, true, true, 1},  // any other Err goes on
      {"developer", "", "0", "git\nokteto", 0, 1, false, false, 0},
      {"up", "", "0", "", 0, 2, true, true, 1},
      {"review", "", "0", "", std::nullopt, 0, false, true, 1},
      {"review", "", "0", "git", 0, 0, false, false, 0},
      {"review", "", "-1", "", 1, 0, false, false, 1},
      {"httpd", "", "0", "", 0, 0, false, true, 0},
      {"doctor", "tok", "0", "", std::nullopt, 0, false, true, 0},  // ends the process itself
  };
  for (const auto& c : cases) {
    test::CommandRecord record;
    Options options;
    options.Token = c.token;
    Outcome outcome = runNamed(c.name, options, record, c.loginErr, c.missing);
    const std::string what = std::string(c.name) + " token=" + c.token + " err=" + c.loginErr;
    EXPECT_EQ(outcome.status, c.status) << what;
    EXPECT_EQ(countOf(outcome.out, "vorlasdk > 25050902"), c.headers) << what;
    EXPECT_EQ(countOf(outcome.out, "* Sprint Mono "), c.footer ? 1u : 0u) << what;
    // The record keeps a null pointer when the run ends before the implementation.
    EXPECT_EQ(record.ran != nullptr, c.implementationRan) << what;
    EXPECT_EQ(record.logins, c.logins) << what;
    // Proves that blanking the colors leaves no escape sequence in the output.
    EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos) << what;
  }
}

TEST(Prologue, LoginErrorSaysByeWithTheDescription) {
  test::CommandRecord record;
  Outcome outcome = runNamed("envstatus", {}, record, "-1");
  const std::string tail = "\n\nLogin Error  wrong password\nBye\n\n";
  // Compares only the end of the output, so the header before it does not matter here.
  EXPECT_EQ(outcome.out.substr(outcome.out.size() - tail.size()), tail);
}

TEST(Prologue, MissingToolsAreListedBeforeAnyLogin) {
  test::CommandRecord record;
  Outcome outcome = runNamed("developer", {}, record, "0", "git");
  EXPECT_NE(outcome.out.find("\nTesting your environment ... \n\n\nYou have to install all missing "
                             "components:\n\ngit\n\n"),
            std::string::npos);
  // The same check with nothing missing, through another command: it reports success and goes on.
  Outcome passed = runNamed("down", {}, record);
  EXPECT_NE(passed.out.find("\nTesting your environment ... \npassed.\n\n"), std::string::npos);
}

TEST(Prologue, LoginAndImplementationGetTheOptions) {
  test::CommandRecord record;
  // The secret name is set and the token left empty, so the login has to receive exactly this
  // pair.
  Options options{true, true, "7", "work", ""};
  Outcome outcome = runNamed("developer", options, record);
  EXPECT_EQ(record.loginSecret, "work");
  EXPECT_EQ(record.loginToken, "");
  EXPECT_EQ(record.loginVersion, "25050902");
  EXPECT_TRUE(record.loginCanary);
  EXPECT_EQ(record.loginTenant, "");
  // The implementation gets the session that the login produced; the token given in the options
  // was empty.
  EXPECT_EQ(record.invocation.session.Token, "session-token");
  EXPECT_EQ(record.invocation.args, std::vector<std::string>{"arg"});
  // The flag map is recorded and the footer shows canary mode.
  ASSERT_NE(flagMap(), nullptr);
  EXPECT_EQ(flagMap()->size(), 3u);
  EXPECT_TRUE(canaryFlag());
  EXPECT_NE(outcome.out.find("Version 25050902/Canary  *"), std::string::npos);
  // Footer, final line, empty line.
  EXPECT_NE(outcome.out.find("* Environment int" + std::string(35, ' ') + "\n*" +
                             std::string(51, ' ') + "*" + std::string(26, ' ') + "*\n\n"),
            std::string::npos);
}

TEST(Prologue, ReviewBoxAndGreeting) {
  test::CommandRecord record;
  Outcome outcome = runNamed("review", {}, record);
  const std::string box = std::string(80, '*') + "\n*" + std::string(78, ' ') + "*\n*" +
                          std::string(20, ' ') + "vorlasdk - Review" + std::string(39, ' ') +
                          "*\n*" + std::string(78, ' ') + "*\n*" + std::string(12, ' ') +
                          " Review developer code" + std::string(30, ' ') + "*\n";
  // Searching backwards from position 0 can match only at the start, so this proves that nothing
  // is printed before the box.
  EXPECT_EQ(outcome.out.rfind(box, 0), 0u);
  EXPECT_NE(outcome.out.find(std::string(80, '*') + "\n\nGrant your access\n\n\n"), std::string::npos);
}

}  // namespace
}  // namespace vorla::cli
