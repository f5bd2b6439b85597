// The REST host and the devops target worked out from Host and Env.
#include <gtest/gtest.h>

#include "session/environment.h"
#include "session/settings.h"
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
        EndpointCase{"empty_host_is_unset", "", "qa", {"https://api.platform.test", "", {}},
                     {"api.platform.test:52051", "", {}}, {"api.platform.test:52052", "", {}}}),
    [](const testing::TestParamInfo<EndpointCase>& p) { return std::string(p.param.name); });

TEST(CanaryPort, IsThePortPlusOne) {
  const std::pair<std::string, std::string> cases[] = {
      {"30002", "30003"}, {"50051", "50052"}, {"", "1"}, {"abc", "1"}, {"12x", "1"}, {"-1", "0"},
      {" 5", "1"}, {"5 ", "1"}, {"+5", "6"}};
  for (const auto& [port, canary] : cases) EXPECT_EQ(vorla::getCanaryPort(port), canary) << port;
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
