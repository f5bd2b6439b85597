// The SSH key choice file: what is offered, what is asked, and how the file is
// rewritten (whole, other tenants kept, no temporary file left behind).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "scm/key_file.h"
#include "scm/ssh_key.h"
#include "support/console_capture.h"
#include "support/file_text.h"
#include "support/temp_home.h"

using namespace vorla;
namespace fs = std::filesystem;
using test::readText;

namespace {

const std::string kDown = "\x1b[B";

class KeyFile : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.env().set("VORLA_ONBOARDING_URL", "https://docs.example.org/onboarding");
    const fs::path ssh = home_.path() / ".ssh";
    fs::create_directories(ssh / "old.d");
    for (const char* name : {"id_rsa", "id_rsa.pub", "known_hosts", "known_hosts.pub", "config", "Zeta", "a.pubkey"})
      std::ofstream(ssh / name) << "x";
    session_.Tenants = {{"acme", "1", "Acme"}, {"beta", "0", "Beta"}};
  }
  fs::path choiceFile() const { return home_.programHome() / "sshKey.json"; }
  test::TempHome home_;
  LoginRes session_;
};

TEST_F(KeyFile, OffersFilesWithoutPubInByteOrder) {
  auto names = scm::keyFileCandidates((home_.path() / ".ssh").string());
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(names.value(), (std::vector<std::string>{"Zeta", "config", "id_rsa", "known_hosts"}));
}

struct ChoiceCase {
  const char* name;
  std::optional<std::string> file;  // nullopt: no file yet
  std::string written;              // the file afterwards
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class KeyFileChoice : public KeyFile, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(KeyFileChoice, AsksForTheFirstTenantAndRewritesTheFileWhole) {
  const ChoiceCase& c = GetParam();
  if (c.file) home_.writeFile("sshKey.json", *c.file);
  std::optional<util::Result<std::string>> key;
  auto run = test::capture([&] { key = checkKeyFile(session_); }, kDown + kDown + "\r");
  ASSERT_FALSE(run.exitStatus.has_value());
  ASSERT_TRUE(key->ok()) << key->error();
  EXPECT_EQ(key->value(), "id_rsa");
  EXPECT_EQ(test::stripAnsi(run.out),
            "\n\nIt is mandatory to have a git key in your .ssh folder\n\nFollow the guide at\n"
            "https://docs.example.org/onboarding/onboarding-teams#ssh-key\n\n"
            "Once created and initialized, you can choose your file\n\n"
            "Choose Key File\n* Action Docker:   id_rsa\n");
  EXPECT_EQ(readText(choiceFile()), c.written);
  EXPECT_EQ(std::distance(fs::directory_iterator(home_.programHome()), {}), 1) << "no temporary file left";

  auto again = test::capture([&] { key = checkKeyFile(session_); });
  EXPECT_EQ(again.out, "") << "the second run asks nothing";
  EXPECT_EQ(key->value(), "id_rsa");
}

INSTANTIATE_TEST_SUITE_P(
    Files, KeyFileChoice,
    ::testing::Values(ChoiceCase{"Missing", std::nullopt, R"({"acme":"id_rsa"})"},
                      ChoiceCase{"Empty", "", R"({"acme":"id_rsa"})"},
                      ChoiceCase{"EmptyObject", "{}", R"({"acme":"id_rsa"})"},
                      ChoiceCase{"BrokenJson", "{\"acme\": ", R"({"acme":"id_rsa"})"},
                      ChoiceCase{"OtherTenantKept", R"({"zeta":"id_zeta"})", R"({"acme":"id_rsa","zeta":"id_zeta"})"},
                      ChoiceCase{"EmptyValueAskedAgain", R"({"acme":"","zeta":"k"})", R"({"acme":"id_rsa","zeta":"k"})"}));

TEST_F(KeyFile, AKnownKeyIsReturnedWithoutAsking) {
  home_.writeFile("sshKey.json", R"({"acme":"id_work","beta":"id_other"})");
  std::optional<util::Result<std::string>> key;
  auto run = test::capture([&] { key = checkKeyFile(session_); });
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(key->value(), "id_work");
}

TEST_F(KeyFile, AChoiceThatJsonCannotHoldIsUsedForThisRunOnly) {
  session_.Tenants.front().Tenant = "ac\xFFme";
  home_.writeFile("sshKey.json", R"({"zeta":"id_zeta"})");
  std::optional<util::Result<std::string>> key;
  auto run = test::capture([&] { key = checkKeyFile(session_); }, kDown + kDown + "\r");
  ASSERT_FALSE(run.exitStatus.has_value());
  ASSERT_TRUE(key->ok()) << key->error();
  EXPECT_EQ(key->value(), "id_rsa");
  EXPECT_NE(run.out.find("The key choice is not remembered: the tenant or the file name is not UTF-8 text\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(readText(choiceFile()), R"({"zeta":"id_zeta"})");
}

TEST_F(KeyFile, NoTenantOrNothingToOfferIsAnError) {
  LoginRes noTenant;
  auto key = checkKeyFile(noTenant);
  EXPECT_EQ(key.error(), "There is no tenant in your session");

  fs::remove_all(home_.path() / ".ssh");
  fs::create_directories(home_.path() / ".ssh" / "only-a-folder");
  std::optional<util::Result<std::string>> none;
  test::capture([&] { none = checkKeyFile(session_); });
  ASSERT_FALSE(none->ok());
  EXPECT_EQ(none->error(), "there is no key file to choose in " + (home_.path() / ".ssh").string());
}

// The key given by name answers the list when it comes: nothing is asked, the
// choice is remembered and recorded; a name the list does not show ends the
// run before the file is touched; a remembered key needs no answer.
struct GivenKeyCase {
  const char* name;
  std::optional<std::string> file;  // the choice file before; nullopt: none
  std::string given;
  std::optional<int> status;        // how the run ends; nullopt: it returns the key
  std::string key;                  // the key returned
  std::string out;                  // what is printed after the guide, colours stripped
  std::string written;              // the file afterwards; empty: none
  std::vector<std::string> taken;   // the answers recorded
};
void PrintTo(const GivenKeyCase& c, std::ostream* os) { *os << c.name; }

class KeyFileGiven : public KeyFile, public ::testing::WithParamInterface<GivenKeyCase> {};

TEST_P(KeyFileGiven, AnswersTheListByFileName) {
  const GivenKeyCase& c = GetParam();
  if (c.file) home_.writeFile("sshKey.json", *c.file);
  choosers::Answers answers("developer");
  answers.give(choosers::answer::kSshKey, c.given);
  std::optional<util::Result<std::string>> key;
  auto run = test::capture([&] { key = checkKeyFile(session_, &answers); });
  EXPECT_EQ(run.exitStatus, c.status) << run.out;
  EXPECT_FALSE(answers.askedSomething());
  const std::string out = test::stripAnsi(run.out);
  const std::string guideEnd = "you can choose your file\n\n";
  const size_t after = out.find(guideEnd);
  EXPECT_EQ(after == std::string::npos ? out : out.substr(after + guideEnd.size()), c.out);
  if (!c.status) {
    ASSERT_TRUE(key->ok()) << key->error();
    EXPECT_EQ(key->value(), c.key);
  }
  EXPECT_EQ(fs::exists(choiceFile()) ? readText(choiceFile()) : "", c.written);
  std::vector<std::string> taken;
  for (const auto& answer : answers.taken()) taken.push_back(answer.name + "=" + answer.value);
  EXPECT_EQ(taken, c.taken);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyFileGiven,
    ::testing::Values(
        GivenKeyCase{"ChosenAndRemembered", std::nullopt, "id_rsa", std::nullopt, "id_rsa",
                     "* Action Docker:   id_rsa\n", R"({"acme":"id_rsa"})", {"ssh-key=id_rsa"}},
        GivenKeyCase{"APublicKeyIsNotOffered", R"({"beta":"k"})", "id_rsa.pub", 1, "",
                     "No key file named 'id_rsa.pub'. Available: Zeta, config, id_rsa, known_hosts\n",
                     R"({"beta":"k"})", {}},
        GivenKeyCase{"TheRememberedKeyNeedsNoAnswer", R"({"acme":"id_work"})", "id_rsa", std::nullopt,
                     "id_work", "", R"({"acme":"id_work"})", {}}));

// Neither the choice file nor the key it names is ever waited on as a FIFO.
TEST_F(KeyFile, AFifoIsRefusedWithoutBlocking) {
  const fs::path fifoKey = home_.path() / ".ssh" / "id_fifo";
  ASSERT_EQ(::mkfifo(fifoKey.c_str(), 0600), 0);
  auto kind = scm::inspectPrivateKey(fifoKey.string());
  ASSERT_FALSE(kind.ok());
  EXPECT_EQ(kind.error(), "the key file " + fifoKey.string() + " is not a regular file");

  fs::create_directories(home_.programHome());
  ASSERT_EQ(::mkfifo(choiceFile().c_str(), 0600), 0);
  auto key = checkKeyFile(session_);
  ASSERT_FALSE(key.ok());
  EXPECT_EQ(key.error(), choiceFile().string() + " is not a regular file");
}

}  // namespace
