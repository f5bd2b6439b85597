// The REST host and the devops target worked out from Host and Env.
#include <gtest/gtest.h>

#include "session/dial_target.h"
#include "session/environment.h"
#include "util/settings.h"
#include "support/console_capture.h"
#include "support/temp_home.h"

namespace {
using vorla::test::capture;

const std::string kHostWarning = "\nCheck your .env file Host has to start with  https://\n\n\n";
const std::string kEnvMissing = "\nCheck your .env file Env is missing\n\n\n";

struct Outcome {
  std::string value;             // returned text (when the process goes on)
  std::string printed;           // what was printed
  std::optional<int> exitStatus; // set when the process ends
};

struct EndpointCase {
  const char* name;
  std::optional<std::string> host;
  std::optional<std::string> env;
  Outcome rest;
  Outcome dial;
  Outcome canaryDial;
};

void PrintTo(const EndpointCase& c, std::ostream* os) { *os << c.name; }

class Endpoints : public testing::TestWithParam<EndpointCase> {};

void expectOutcome(const vorla::test::Captured& got, const std::string& value, const Outcome& want) {
  EXPECT_EQ(got.out, want.printed);
  EXPECT_EQ(got.exitStatus, want.exitStatus);
  if (!want.exitStatus) {
    EXPECT_EQ(value, want.value);
  }
}

TEST_P(Endpoints, RestHostAndDevopsTarget) {
  const EndpointCase& c = GetParam();
  vorla::test::TempHome home;
  home.env().set("VORLA_API_HOST", "https://api.platform.test");
  home.env().set("Host", c.host);
  home.env().set("Env", c.env);

  std::string value;
  expectOutcome(capture([&] { value = vorla::getApiHost(); }), value, c.rest);
  expectOutcome(capture([&] { value = vorla::getUrlDial(false); }), value, c.dial);
  expectOutcome(capture([&] { value = vorla::getUrlDial(true); }), value, c.canaryDial);
}

const Outcome kExit0Host{"", kHostWarning, 0};

INSTANTIATE_TEST_SUITE_P(
    Table, Endpoints,
    testing::Values(
        EndpointCase{"nothing_set", std::nullopt, std::nullopt, {"https://api.platform.test", "", {}},
                     {"api.platform.test:50051", "", {}}, {"api.platform.test:50052", "", {}}},
        EndpointCase{"qa", "https://h.example", "qa", {"https://h.example", "", {}},
                     {"h.example:52051", "", {}}, {"h.example:52052", "", {}}},
        EndpointCase{"int", "https://h.example", "int", {"https://h.example", "", {}},
                     {"h.example:51051", "", {}}, {"h.example:51052", "", {}}},
        EndpointCase{"prod", "https://h.example", "prod", {"https://h.example", "", {}},
                     {"h.example:50051", "", {}}, {"h.example:50052", "", {}}},
        EndpointCase{"other_env_is_prod", "https://h.example", "staging", {"https://h.example", "", {}},
                     {"h.example:50051", "", {}}, {"h.example:50052", "", {}}},
        EndpointCase{"dev_bare_host", "127.0.0.1", "dev", {"127.0.0.1", kHostWarning, {}},
                     {"127.0.0.1:30002", "", {}}, {"127.0.0.1:30003", "", {}}},
        EndpointCase{"dev_without_host", std::nullopt, "dev", {"https://api.platform.test", "", {}},
                     {"", "", {}}, {"", "", {}}},
        EndpointCase{"http_not_https", "http://h.example", "prod", {"http://h.example", "", {}},
                     kExit0Host, kExit0Host},
        EndpointCase{"http_not_https_dev", "http://h.example", "dev", {"http://h.example", "", {}},
                     {"http://h.example:30002", "", {}}, {"http://h.example:30003", "", {}}},
        EndpointCase{"shorter_than_prefix", "htt", "prod", {"htt", kHostWarning, {}}, kExit0Host,
                     kExit0Host},
        EndpointCase{"env_missing", "https://h.example", std::nullopt, {"", kEnvMissing, 0},
                     {"h.example:50051", "", {}}, {"h.example:50052", "", {}}},
        EndpointCase{"host_with_path", "https://api.example.com/", "qa", {"https://api.example.com/", "", {}},
                     {"api.example.com:52051", "", {}}, {"api.example.com:52052", "", {}}},
        EndpointCase{"user_information_dropped", "https://user:pw@h.example?x#y", "int",
                     {"https://user:pw@h.example?x#y", "", {}}, {"h.example:51051", "", {}},
                     {"h.example:51052", "", {}}},
        EndpointCase{"empty_host_is_unset", "", "qa", {"https://api.platform.test", "", {}},
                     {"api.platform.test:52051", "", {}}, {"api.platform.test:52052", "", {}}}),
    [](const testing::TestParamInfo<EndpointCase>& p) { return std::string(p.param.name); });

TEST(CanaryPort, IsThePortPlusOne) {
  const std::pair<std::string, std::string> cases[] = {
      {"30002", "30003"}, {"50051", "50052"}, {"", "1"}, {"abc", "1"}, {"12x", "1"}, {"-1", "0"},
      {" 5", "1"}, {"5 ", "1"}, {"+5", "6"}, {"9223372036854775807", "1"},
      {"99999999999999999999999", "1"}};
  for (const auto& [port, canary] : cases) EXPECT_EQ(vorla::getCanaryPort(port), canary) << port;
}

TEST(DialTarget, OnlyAHostAndAPortAreDialled) {
  const std::pair<std::string, bool> cases[] = {
      {"api.example.com:50051", true}, {"127.0.0.1:30002", true}, {"[::1]:30002", true},
      {"my_host-1:1", true}, {"unix:/some/socket", false}, {"unix:/s:30002", false},
      {"h\n:30002", false}, {"a b:30002", false}, {std::string(100000, 'a') + ":30002", false},
      {"h:0", false}, {"h:65536", false}, {"h:", false}, {"h", false}, {"user:pw@h:51051", false},
      {"api.example.com/:52051", false}, {"[::1:30002", false}};
  for (const auto& [target, ok] : cases)
    EXPECT_EQ(!vorla::dialTargetProblem(target).has_value(), ok) << target.substr(0, 40);
}

TEST(DialTarget, ABadTargetEndsWithTheEscapedTargetAndStatusOne) {
  vorla::test::TempHome home;
  home.env().set("Env", "dev");
  home.env().set("Host", "evil\x1b]0;t\x07:1\nunix:/x");
  auto run = capture([] { vorla::grpcConnect(false); });
  EXPECT_EQ(run.exitStatus, 1);
  const std::string shown = "evil\\x1b]0;t\\x07:1\\x0aunix:/x:30002";
  EXPECT_EQ(run.out, "\nConnecting to " + shown + "\nError: can't connect to " + shown +
                         " the host is not a host name, an IPv4 address or a bracketed IPv6 address\n");
}

TEST(EnviroFile, FillsHostAndEnvButTheShellWins) {
  vorla::test::TempHome home;
  home.env().set("Env", "qa");
  home.writeFile(".env", "Host=https://from.file\nEnv=prod\n");
  vorla::GetEnviroFile();
  EXPECT_EQ(vorla::envValue("Host"), "https://from.file");
  EXPECT_EQ(vorla::envValue("Env"), "qa");
}

TEST(EnviroFile, HomeFromWindowsVariablesFirst) {
  vorla::test::TempHome home;
  home.env().set("USERPROFILE", "/profile");
  EXPECT_EQ(vorla::programHomeDir(), "/profile/.vorlasdk");
  home.env().set("HOMEDRIVE", "/drive");
  home.env().set("HOMEPATH", "/path");
  EXPECT_EQ(vorla::programHomeDir(), "/drive/path/.vorlasdk");
}

}  // namespace
