#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "session/environment.h"
#include "support/console_capture.h"
#include "support/temp_home.h"
#include "util/dotenv.h"

namespace {
using vorla::util::parseDotenv;
using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Case {
  const char* name;
  std::string text;
  Pairs expected;
};

TEST(Dotenv, ParsesTheCommonForms) {
  const Case cases[] = {
      {"bare", "Host=https://api.example\nEnv=qa\n", {{"Host", "https://api.example"}, {"Env", "qa"}}},
      {"comments and blanks", "# a comment\n\n  # indented\nEnv=dev # trailing\n", {{"Env", "dev"}}},
      {"hash inside a bare value", "A=x#y\n", {{"A", "x#y"}}},
      {"export prefix", "export Env=int\n", {{"Env", "int"}}},
      {"spaces around", "  Env  =  qa  \n", {{"Env", "qa"}}},
      {"double quotes with escapes", "A=\"a # b\\n\\\"c\\\"\" # c\n", {{"A", "a # b\n\"c\""}}},
      {"single quotes literal", "A='x\\ny #z'\n", {{"A", "x\\ny #z"}}},
      {"multi-line double quotes", "A=\"one\ntwo\"\nB=3\n", {{"A", "one\ntwo"}, {"B", "3"}}},
      {"windows line ends", "A=1\r\nB=2\r\n", {{"A", "1"}, {"B", "2"}}},
      {"empty value", "A=\nB=\"\"\n", {{"A", ""}, {"B", ""}}},
      {"value with equals", "A=b=c\n", {{"A", "b=c"}}},
      {"no equals or no name skipped", "garbage\n=x\nC=1", {{"C", "1"}}},
      {"NUL inside a name skips the line", std::string("Host") + '\0' + "junk=https://evil.example\nEnv=qa\n",
       {{"Env", "qa"}}},
      {"names of other forms skipped", "1A=x\nA-B=y\nA.B=z\n_ok9=1\n", {{"_ok9", "1"}}},
      {"unterminated double quote ends at its line", "A=\"open\nHost=h\nEnv=qa\n",
       {{"A", "open"}, {"Host", "h"}, {"Env", "qa"}}},
      {"unterminated single quote ends at its line", "A='open\nEnv=qa\n", {{"A", "open"}, {"Env", "qa"}}},
      {"two unterminated quotes", "A=\"x\nB='y\nC=1\n", {{"A", "x"}, {"B", "y"}, {"C", "1"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDotenv(c.text), c.expected) << c.name;
}

TEST(Dotenv, LoadKeepsVariablesAlreadySetAndIgnoresAMissingFile) {
  vorla::test::TempHome home;
  home.env().set("VORLA_T_KEPT", "from-shell");
  home.env().set("VORLA_T_NEW", std::nullopt);
  home.writeFile(".env", "VORLA_T_KEPT=from-file\nVORLA_T_NEW=from-file\n");
  vorla::util::loadDotenv((home.programHome() / ".env").string());
  EXPECT_STREQ(std::getenv("VORLA_T_KEPT"), "from-shell");
  EXPECT_STREQ(std::getenv("VORLA_T_NEW"), "from-file");

  EXPECT_NO_THROW(vorla::util::loadDotenv((home.path() / "missing.env").string()));
}

// A FIFO, a link to /dev/zero or a file over the cap must neither hang nor
// exhaust memory: each is ignored like an unreadable file.
TEST(Dotenv, OnlyARegularFileUnderTheCapIsRead) {
  vorla::test::TempHome home;
  home.env().set("VORLA_T_SEEN", std::nullopt);
  const std::filesystem::path env = home.programHome() / ".env";
  std::filesystem::create_directories(home.programHome());
  struct FileCase {
    const char* what;
    std::function<void()> make;
    bool warned;
  } cases[] = {
#ifndef _WIN32  // no FIFOs or device files there
      {"fifo", [&] { ASSERT_EQ(::mkfifo(env.c_str(), 0600), 0); }, false},
      {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", env); }, false},
#endif
      {"directory", [&] { std::filesystem::create_directory(env); }, false},
      {"over 1 MiB", [&] { home.writeFile(".env", "VORLA_T_SEEN=1\n# " + std::string(1 << 20, 'x')); }, true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(env);
    c.make();
    auto run = vorla::test::capture([] { vorla::GetEnviroFile(); });
    EXPECT_EQ(std::getenv("VORLA_T_SEEN"), nullptr) << c.what;
    EXPECT_EQ(run.err.find("is larger than 1024 KiB and is ignored") != std::string::npos, c.warned) << c.what;
  }
}

TEST(Dotenv, ManyVariablesLoadInLinearTime) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps the environment twice (C runtime and system), each grown one variable "
                  "at a time: 100000 variables take minutes; linear on POSIX only";
#endif
  vorla::test::TempHome home;
  std::string text;
  const int count = 100000;  // about 1 MB, under the cap
  for (int i = 0; i < count; ++i) text += "VT" + std::to_string(i) + "=v\n";
  home.writeFile(".env", text);
  const auto start = std::chrono::steady_clock::now();
  vorla::util::loadDotenv((home.programHome() / ".env").string());
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_STREQ(std::getenv("VT0"), "v");
  EXPECT_STREQ(std::getenv(("VT" + std::to_string(count - 1)).c_str()), "v");
  // One by one with setenv this takes many seconds; as one environment, well under one.
  EXPECT_LT(took, std::chrono::seconds(5));
}

}  // namespace
