#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
