/*
 * Runs whole argument lists through CommandLine and checks what is parsed, printed and returned.
 * Most tests go through execute, which captures both output streams and any exit status while a
 * fake environment notes in a CommandRecord which command ran, with which options, and how often
 * it logged in. Help, version and parse errors must leave that record without a command. The
 * colour tables are shared by the process and are set up again before each run, so expected escape
 * codes do not depend on earlier tests.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/command_line.h"
#include "cli/help.h"
#include "console/colors.h"
#include "support/console_capture.h"
#include "support/env_override.h"
#include "support/fake_command_env.h"

namespace vorla::cli {
namespace {

// The tables are filled first because the returned pair is read from them.
SummaryColors startupColors() {
  console::initColors();
  const console::ColorTable& colors = console::commandColors();
  return {colors.Yellow, colors.Reset};
}

// An empty status means that Execute returned normally; a value is the exit status it asked for.
struct ParseRun {
  std::optional<int> status;
  std::string out, err;
};

// The record belongs to the caller and is not cleared here, so a test may pass one record through
// several runs. The streams are read before the capture goes out of scope.
ParseRun execute(const std::vector<std::string>& args, test::CommandRecord& record) {
  CommandLine commandLine(startupColors());
  test::ConsoleCapture console;
  ParseRun run;
  run.status = test::exitStatusOf([&] { commandLine.Execute(args, test::fakeCommandEnv(record)); });
  run.out = console.out();
  run.err = console.err();
  return run;
}

std::string goldenHelp() {
  std::ifstream file(std::string(VORLA_SOURCE_DIR) + "/tests/fixtures/root_help.txt");
  std::stringstream text;
  text << file.rdbuf();
  std::string golden = text.str();
  // The fixture spells the escape byte as the two characters \e. Each replacement removes one
  // backslash pair and adds none, so the loop ends.
  for (size_t at; (at = golden.find("\\e")) != std::string::npos;) golden.replace(at, 2, "\x1b");
  return golden;
}

TEST(CommandLine, NoArgumentsPrintsBannerAndGroupedListing) {
  test::CommandRecord record;
  ParseRun run = execute({}, record);
  EXPECT_EQ(run.status, std::nullopt);  // main then ends with status 0
  EXPECT_EQ(run.out, goldenHelp());
  // The listing must come up without contacting the login.
  EXPECT_EQ(record.logins, 0);
}

TEST(CommandLine, BannerIsSeventyColumnsWide) {
  std::istringstream banner(bannerText());
  std::vector<std::string> lines;
  for (std::string line; std::getline(banner, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 12u);
  // The frame is plain text of fixed width: a changed line needs its blanks adjusted so that the
  // closing asterisk stays in column 70.
  for (const auto& line : lines) EXPECT_EQ(line.size(), 70u) << line;
  EXPECT_EQ(lines.front(), std::string(70, '*'));
  EXPECT_EQ(lines[9], "*      You can easily get all you need to work on a microservice.    *");
}

TEST(CommandLine, PersistentOptionsBeforeOrAfterTheCommand) {
  // The five values in Options are, in order, Verbose, Canary, JobID, Secret and Token. Short
  // names such as pro or dv must come out as the full command name, and an option's own value must
  // not turn up among the positional arguments: "dv ISSUE-1 -s work extra" leaves ISSUE-1 and
  // extra.
  struct Case {
    std::vector<std::string> args;
    std::string command;
    Options options;
    std::vector<std::string> positional;
    int status;
  } cases[] = {
      {{"-v", "promote"}, "promote", {true, false, "", "", ""}, {}, 0},
      {{"promote", "--verbose", "-c"}, "promote", {true, true, "", "", ""}, {}, 0},
      {{"pro", "-j", "42"}, "promote", {false, false, "42", "", ""}, {}, 0},
      {{"dv", "ISSUE-1", "-s", "work", "extra"}, "developer", {false, false, "", "work", ""},
       {"ISSUE-1", "extra"}, 0},
      {{"--canary", "down"}, "down", {false, true, "", "", ""}, {}, 0},
      {{"-t", "tok", "cmr"}, "configMapRegen", {false, false, "", "", "tok"}, {}, 1},
      {{"mtm", "--secret=s1"}, "mergeToMaster", {false, false, "", "s1", ""}, {}, 1},
      {{"hot"}, "hotfix", {}, {}, 0},
  };
  for (const auto& c : cases) {
    test::CommandRecord record;
    ParseRun run = execute(c.args, record);
    // The next line follows the pointer, so a run that reached no command has to stop here.
    ASSERT_NE(record.ran, nullptr) << c.args[0];
    EXPECT_EQ(record.ran->name, c.command);
    const Options& got = record.invocation.options;
    EXPECT_EQ(got.Verbose, c.options.Verbose) << c.command;
    EXPECT_EQ(got.Canary, c.options.Canary) << c.command;
    EXPECT_EQ(got.JobID, c.options.JobID) << c.command;
    EXPECT_EQ(got.Secret, c.options.Secret) << c.command;
    EXPECT_EQ(got.Token, c.options.Token) << c.command;
    EXPECT_EQ(record.invocation.args, c.positional) << c.command;
    EXPECT_EQ(run.status, c.status) << c.command;
  }
}

// Help, version and completion start no Ctrl-C watcher thread (start-up cost);
// a command that runs gets it before its login.
TEST(CommandLine, OnlyARunningCommandPreparesTheProcess) {
  // Counts are compared for exact equality, so preparing twice fails as well. An unknown option
  // ends in a parse error before the preparation.
  struct Case {
    std::vector<std::string> args;
    int preparations;
  } cases[] = {
      {{}, 0},
      {{"--help"}, 0},
      {{"promote", "--help"}, 0},
      {{"help", "promote"}, 0},
      {{"--version"}, 0},
      {{"completion", "bash"}, 0},
      {{"--no-such-option"}, 0},
      {{"promote"}, 1},
      {{"down"}, 1},
  };
  for (const auto& c : cases) {
    test::CommandRecord record;
    execute(c.args, record);
    EXPECT_EQ(record.preparations, c.preparations) << (c.args.empty() ? "" : c.args.front());
    if (c.preparations == 1) {
      EXPECT_EQ(record.logins, 1) << c.args.front();
    }
  }
}

// An answer's value is taken as typed, brackets and braces included.
TEST(CommandLine, AnswerValuesAreTakenAsTheyStand) {
  test::CommandRecord record;
  // container is given twice and both values must be kept. "[a,b]" has to stay one value rather
  // than become two, and the empty --ms counts as given.
  execute({"promote", "--cluster", "[legacy]", "--env", "[]", "--container", "[a,b]", "--container", "{}",
           "--ms", ""},
          record);
  ASSERT_NE(record.ran, nullptr);
  choosers::Answers& answers = record.invocation.answers;
  const std::pair<const char*, const char*> expected[] = {
      {"cluster", "[legacy]"}, {"env", "[]"}, {"container", "[a,b]"}, {"container", "{}"}, {"ms", ""}};
  // Each takeGiven uses up one answer. The first call for container returns "[a,b]" and the second
  // "{}", in the order they were typed.
  for (const auto& [name, value] : expected) EXPECT_EQ(answers.takeGiven(name), std::optional<std::string>(value)) << name;
  EXPECT_TRUE(answers.everyGivenTaken("container"));
}

// The third case separates an empty option from a missing one: -t "" still wins over the variable
// and leaves the token empty.
TEST(CommandLine, TheTokenComesFromVorlaTokenUnlessTheOptionGivesOne) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> variable;
    std::string token;
  } cases[] = {
      {{"cmr"}, "from-env", "from-env"},
      {{"-t", "from-option", "cmr"}, "from-env", "from-option"},
      {{"-t", "", "cmr"}, "from-env", ""},
      {{"cmr"}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    test::EnvOverride env;
    env.set("VORLA_TOKEN", c.variable);
    test::CommandRecord record;
    execute(c.args, record);
    ASSERT_NE(record.ran, nullptr);
    EXPECT_EQ(record.invocation.options.Token, c.token) << c.variable.value_or("unset");
  }
}

// The message goes to stdout as it stands and to stderr after "Error: ". Scripts see status 1, and
// no command starts.
TEST(CommandLine, ParseErrorsRepeatTheTextAndEndWithOne) {
  struct Case {
    std::vector<std::string> args;
    std::string text;
  } cases[] = {
      {{"foo"}, "The following argument was not expected: foo"},
      {{"--bogus"}, "The following argument was not expected: --bogus"},
      {{"promote", "-s"}, "--secret: 1 required TEXT missing"},
  };
  for (const auto& c : cases) {
    test::CommandRecord record;
    ParseRun run = execute(c.args, record);
    EXPECT_EQ(run.status, 1) << c.args[0];
    EXPECT_EQ(run.out, c.text + "\n");
    EXPECT_NE(run.err.find("Error: " + c.text), std::string::npos) << run.err;
    EXPECT_EQ(record.ran, nullptr);
  }
}

TEST(CommandLine, CommandHelpShowsTheLongText) {
  test::CommandRecord record;
  ParseRun run = execute({"hot", "--help"}, record);
  EXPECT_EQ(run.status, std::nullopt);
  // A find anchored at position 0 checks how the text begins. The tabs and blank lines of the long
  // text are part of what must be kept.
  EXPECT_EQ(run.out.rfind("Build and deploy hotfix in a stage\n\n  $ ./vorlasdk hot\n\t\n\t\n\nUsage:\n", 0), 0u);
  EXPECT_NE(run.out.find("Aliases:\n  hotfix, hot\n"), std::string::npos);
  EXPECT_EQ(record.ran, nullptr);
}

TEST(CommandLine, SummariesCarryTheYellowShortName) {
  // Visible markers of three characters each stand in for the colour codes, which makes the
  // columns easy to count.
  const SummaryColors colors{"<Y>", "<R>"};
  const auto& table = commandTable();
  ASSERT_EQ(table.size(), 17u);
  for (const auto& spec : table) {
    const std::string summary = summaryOf(spec, colors);
    // This summary has no coloured short name, so the column rule below does not apply to it.
    if (spec.name == "httpd") {
      EXPECT_EQ(summary, "starts a httpd server for qztool download and api server");
      continue;
    }
    // Short name and the leading blanks take five columns.
    EXPECT_EQ(summary.rfind("<Y>", 0), 0u);
    // For "<Y>cmr<R>  Regenerate ConfigMap" the reset is at 6, so the name is 3 wide; two blanks
    // follow, which makes 5.
    const size_t reset = summary.find("<R>");
    const std::string rest = summary.substr(reset + 3);
    EXPECT_EQ((reset - 3) + rest.find_first_not_of(' '), 5u) << spec.name;
  }
  EXPECT_EQ(summaryOf(table[0], colors), "<Y>cmr<R>  Regenerate ConfigMap");
}

// Both spellings must give identical text, also through a short name or with an option in front of
// help. Sharing one record makes the final check cover both runs.
TEST(CommandLine, HelpCommandPrintsTheSameTextsAsTheHelpOption) {
  struct Case {
    std::vector<std::string> help, option;
  } cases[] = {
      {{"help"}, {"--help"}},
      {{"help", "promote"}, {"promote", "--help"}},
      {{"help", "pro"}, {"pro", "--help"}},
      {{"-c", "help", "httpd"}, {"httpd", "-h"}},
      {{"help", "down"}, {"down", "--help"}},
  };
  for (const auto& c : cases) {
    test::CommandRecord record;
    ParseRun viaHelp = execute(c.help, record);
    ParseRun viaOption = execute(c.option, record);
    EXPECT_EQ(viaHelp.status, std::nullopt) << c.help.back();
    EXPECT_EQ(viaHelp.out, viaOption.out) << c.help.back();
    EXPECT_EQ(record.ran, nullptr);
  }
  test::CommandRecord record;
  // Since the listing without arguments matches the same fixture, all three ways to the root help
  // agree.
  EXPECT_EQ(execute({"help"}, record).out, goldenHelp());
}

// A wrong or absent topic or shell is answered on stdout with status 1 and needs no login. tcsh
// gets the same usage line as no shell at all.
TEST(CommandLine, BuiltinCommandsRejectUnknownTopicsAndShells) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"help", "nosuch"}, "Unknown help topic \"nosuch\"\n"},
      {{"completion", "tcsh"}, "Usage: vorlasdk completion bash|zsh|fish|powershell\n"},
      {{"completion"}, "Usage: vorlasdk completion bash|zsh|fish|powershell\n"},
  };
  for (const auto& c : cases) {
    test::CommandRecord record;
    ParseRun run = execute(c.args, record);
    EXPECT_EQ(run.status, 1) << c.args.back();
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(record.logins, 0);
  }
}

TEST(CommandLine, VersionOptionPrintsTheClientVersion) {
  test::CommandRecord record;
  ParseRun run = execute({"--version"}, record);
  EXPECT_EQ(run.status, std::nullopt);
  // The whole output is compared, so no banner or colour may surround the version line.
  EXPECT_EQ(run.out, "vorlasdk version 25050902\n");
  EXPECT_EQ(record.ran, nullptr);
}

// Every shell's script names every command, alias and option spelling.
TEST(CommandLine, CompletionScriptsCoverCommandsAliasesAndOptions) {
  // The built-in words are listed by hand; commands come from the table, so a new one is checked
  // without a change here.
  std::vector<std::string> words = {"help", "completion", "version"};
  for (const auto& spec : commandTable()) {
    words.emplace_back(spec.name);
    // An empty alias would be found in every script and prove nothing.
    if (!spec.alias.empty()) words.emplace_back(spec.alias);
  }
  // Options by name: fish spells them "-l name".
  for (const char* option : {"canary", "verbose", "JobID", "secret", "token"}) words.emplace_back(option);
  for (const char* shell : {"bash", "zsh", "fish", "powershell"}) {
    test::CommandRecord record;
    ParseRun run = execute({"completion", shell}, record);
    EXPECT_EQ(run.status, std::nullopt) << shell;
    // The command summaries carry colour codes for the terminal, which must not get into a script
    // that a shell reads.
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << shell;
    for (const auto& word : words) EXPECT_NE(run.out.find(word), std::string::npos) << shell << ": " << word;
  }
}

}  // namespace
}  // namespace vorla::cli
