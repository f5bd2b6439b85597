// The command line that runs a command again: shell words for odd values
// (a POSIX shell's, and PowerShell's for the Windows console), yes/no answers
// as bare options, the login's answer last, and the line only on a terminal,
// never with a secret and never for a choice that a name cannot repeat.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

#include "choosers/answers.h"
#include "support/console_capture.h"
#include "util/sanitize.h"
#include "util/shell_word.h"

namespace vorla {
namespace {

struct WordCase {
  const char* text;
  const char* word;
};

// Values that hold control characters, quotes of every kind and other odd
// bytes: each must come back from the shell byte for byte.
const std::string kOddValues[] = {
    "GKE",
    "Alpha cluster",
    "it's",
    "",
    "-1",
    "$HOME `x` $(rm -rf ~) *?[a]",
    "Dev\ncluster",
    "tab\there",
    "esc\x1b[2J\x1b]52;c;Y3VybA==\x07" "end",
    "del\x7f",
    "nel\xc2\x85 csi\xc2\x9b",
    "citt\xc3\xa0\r\n",
    "back\\slash\\",
    "x\x01\x1f",
    "quote\" and \u2019typographic\u2018 \u201cdouble\u201d \u201a\u201b\u201e",
    "0x41\x0b\x0c\x08\x00",
};

#ifndef _WIN32  // bash, which the Windows test machine has not
// What bash reads back from a word, run as `printf %s WORD` (the script
// itself quoted for the sh that popen starts).
std::string readByBash(const std::string& word) {
  std::string read;
  FILE* pipe = ::popen(("bash -c " + shellQuoted("printf %s " + word)).c_str(), "r");
  if (!pipe) return "(bash did not start)";
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) read.append(buffer, n);
  ::pclose(pipe);
  return read;
}

TEST(ShellWordTest, BashReadsBackEveryByteAndTheTerminalGetsNoControl) {
  for (const std::string& value : kOddValues) {
    const std::string word = shellWord(value);
    EXPECT_FALSE(util::hasControlCharacter(word)) << testing::PrintToString(word);
    EXPECT_EQ(readByBash(word), value) << testing::PrintToString(value) << " written as " << word;
  }
  // A byte that is no part of a UTF-8 character comes back too.
  EXPECT_EQ(shellWord("a\xff\xc3"), "$'a\\xff\\xc3'");
  EXPECT_EQ(readByBash(shellWord("a\xff\xc3")), "a\xff\xc3");
}
#endif

// PowerShell as it reads one argument of a native command: a bare word, a
// single-quoted string (', and the typographic single quotes, doubled stand
// for one), or an expandable string (backtick escapes, `$([char]0xHH)`
// subexpressions, no other expansion). None when the word is none of these or
// would expand something.
std::optional<std::string> readByPowerShell(const std::string& word) {
  const auto at = [&](size_t i, const char* text) { return word.compare(i, std::strlen(text), text) == 0; };
  const auto singleQuoteAt = [&](size_t i) -> size_t {
    if (word[i] == '\'') return 1;
    for (const char* q : {"\u2018", "\u2019", "\u201a", "\u201b"})
      if (at(i, q)) return 3;
    return 0;
  };
  const auto doubleQuoteAt = [&](size_t i) -> size_t {
    if (word[i] == '"') return 1;
    for (const char* q : {"\u201c", "\u201d", "\u201e"})
      if (at(i, q)) return 3;
    return 0;
  };
  std::string text;
  if (word.empty()) return std::nullopt;
  if (const size_t open = singleQuoteAt(0)) {
    for (size_t i = open; i < word.size();) {
      if (const size_t q = singleQuoteAt(i)) {
        if (i + q < word.size() && singleQuoteAt(i + q)) {
          text.append(word, i + q, singleQuoteAt(i + q));
          i += q + singleQuoteAt(i + q);
          continue;
        }
        return i + q == word.size() ? std::optional(text) : std::nullopt;
      }
      text += word[i++];
    }
    return std::nullopt;
  }
  if (const size_t open = doubleQuoteAt(0)) {
    static const std::pair<char, char> kEscapes[] = {{'0', '\0'}, {'a', '\a'}, {'b', '\b'}, {'f', '\f'},
                                                     {'n', '\n'}, {'r', '\r'}, {'t', '\t'}, {'v', '\v'}};
    for (size_t i = open; i < word.size();) {
      if (word[i] == '`' && i + 1 < word.size()) {
        bool named = false;
        for (const auto& [letter, control] : kEscapes)
          if (word[i + 1] == letter) text += control, named = true;
        if (named) {
          i += 2;
          continue;
        }
        const size_t q = doubleQuoteAt(i + 1);
        const size_t length = q ? q : 1;  // any other character stands for itself
        text.append(word, i + 1, length);
        i += 1 + length;
      } else if (word[i] == '$') {
        if (!at(i, "$([char]0x") || i + 14 > word.size() || word[i + 12] != ')') return std::nullopt;
        const unsigned code = std::stoul(word.substr(i + 10, 2), nullptr, 16);
        if (code < 0x80) text += static_cast<char>(code);
        else text += {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
        i += 13;
      } else if (const size_t q = doubleQuoteAt(i)) {
        return i + q == word.size() ? std::optional(text) : std::nullopt;
      } else {
        text += word[i++];
      }
    }
    return std::nullopt;
  }
  for (const char c : word)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '-') return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(word[0]))) return std::nullopt;
  return word;
}

TEST(ShellWordTest, PowerShellReadsBackEveryCharacterAndTheTerminalGetsNoControl) {
  for (const std::string& value : kOddValues) {
    const std::string word = powerShellWord(value);
    EXPECT_FALSE(util::hasControlCharacter(word)) << testing::PrintToString(word);
    EXPECT_EQ(readByPowerShell(word), value) << testing::PrintToString(value) << " written as " << word;
  }
}

TEST(ShellWordTest, PowerShellQuotesOnlyWhatItWouldChange) {
  const WordCase cases[] = {
      {"GKE", "GKE"},
      {"ms-settings_api.v2", "ms-settings_api.v2"},
      {"Alpha cluster", "'Alpha cluster'"},
      {"it's", "'it''s'"},
      {"it\u2019s", "'it\u2019\u2019s'"},
      {"", "''"},
      {"$HOME", "'$HOME'"},
      {"-1", "'-1'"},  // a leading dash or digit could read as a parameter or a number
      {"21032302", "'21032302'"},
      {"a/b:c", "'a/b:c'"},
      {"Dev\ncluster", "\"Dev`ncluster\""},
      {"esc\x1b[2J $x `y` \"z\"", "\"esc$([char]0x1b)[2J `$x ``y`` `\"z`\"\""},
      {"nel\xc2\x85", "\"nel$([char]0x85)\""},
  };
  for (const auto& c : cases) EXPECT_EQ(powerShellWord(c.text), c.word) << c.text;
}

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
      {"tab\there", "$'tab\\x09here'"},
      {"città", "'città'"},
      {"-1", "-1"},
      // control characters: $'...' with \xHH escapes
      {"Dev\ncluster", "$'Dev\\x0acluster'"},
      {"it's\t", "$'it\\'s\\x09'"},
      {"esc\x1b[2J\\", "$'esc\\x1b[2J\\\\'"},
      {"nel\xc2\x85", "$'nel\\xc2\\x85'"},
      {"citt\xc3\xa0\x7f", "$'citt\xc3\xa0\\x7f'"},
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

TEST(RerunLineTest, PowerShellWordsForTheWindowsConsole) {
  choosers::Answers answers("promote");
  answers.record("cluster", "Alpha cluster");
  answers.record("env", "it's\tqa");
  answers.record("pod-version", "21032302");
  answers.recordYesNo("yes", true);
  EXPECT_EQ(choosers::rerunCommandLine(answers, CommandShell::PowerShell),
            "vorlasdk promote --cluster 'Alpha cluster' --env \"it's`tqa\" --pod-version '21032302' --yes");
  EXPECT_EQ(choosers::rerunCommandLine(answers, CommandShell::Posix),
            "vorlasdk promote --cluster 'Alpha cluster' --env $'it\\'s\\x09qa' --pod-version 21032302 --yes");
}

TEST(RerunLineTest, PrintedOnlyOnATerminalAfterAQuestion) {
  struct Case {
    bool terminal, asked;
    const char* out;
  } cases[] = {{true, true,
#ifdef _WIN32  // the Windows console's line is PowerShell's
                "Run it again without questions: vorlasdk envstatus --env \"a`nb\"\n"},
#else
                "Run it again without questions: vorlasdk envstatus --env $'a\\x0ab'\n"},
#endif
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

// A line that would carry a secret is not printed (masked, it would run
// something else), and a choice that shares its name with another row prints
// why no name repeats it in place of the line.
TEST(RerunLineTest, NoLineWithASecretOrAChoiceANameCannotRepeat) {
  struct Case {
    const char* what;
    std::string value;
    std::string unrepeatable;
    std::string out;
  } cases[] = {
      {"an ordinary value", "ns-qa", "", "Run it again without questions: vorlasdk migrate --namespace ns-qa\n"},
      {"a value that is a secret", "tok-secret-1234", "", ""},
      {"a value that holds a secret", "ns tok-secret-1234 x", "", ""},
      {"a value that holds a secret and a control", "tok-secret-1234\n", "", ""},
      {"a choice another row shows too", "Development cluster", "'Development cluster' names 2 clusters",
       "This run cannot be repeated by name: 'Development cluster' names 2 clusters\n"},
  };
  util::maskInShownText("tok-secret-1234");
  for (const auto& c : cases) {
    choosers::Answers answers("migrate");
    answers.record("namespace", c.value);
    answers.noteAsked();
    if (!c.unrepeatable.empty()) answers.noteUnrepeatable(c.unrepeatable);
    test::ConsoleCapture console("", true);
    choosers::printRerunLine(&answers);
    EXPECT_EQ(console.out(), c.out) << c.what;
  }
  util::forgetMaskedSecrets();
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
