// The doctor's pure rules: the git host setting and how findings are printed.
#include <gtest/gtest.h>

#include "console/escape_codes.h"
#include "doctor/finding.h"
#include "doctor/server_checks.h"

namespace vorla::doctor {
namespace {

TEST(DoctorRules, SshHostSettingGivesHostAndPort) {
  struct Case {
    std::string setting;
    std::optional<std::pair<std::string, int>> expected;
  } cases[] = {
      {"git.example", {{"git.example", 22}}},
      {"git.example:2222", {{"git.example", 2222}}},
      {"[::1]:2200", {{"::1", 2200}}},
      {"[::1]", {{"::1", 22}}},
      {"::1", {{"::1", 22}}},  // more than one colon: an IPv6 literal without port
      {"", std::nullopt},
      {"git.example:", {{"git.example", 22}}},
      {"git.example:0", std::nullopt},
      {"git.example:65536", std::nullopt},
      {"git.example:22x", std::nullopt},
      {":22", std::nullopt},
      {"[::1]x", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = sshHostPort(c.setting);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.setting;
    if (got) {
      EXPECT_EQ(got->host, c.expected->first) << c.setting;
      EXPECT_EQ(got->port, c.expected->second) << c.setting;
    }
  }
}

TEST(DoctorRules, FailedFindingsCarryTheRemedyAndColourOnlyWithCodesOn) {
  const Findings findings = {pass("git version 2.39.2"), fail("no kubeconfig at /h/k.yaml", "run vorlasdk up"),
                             fail("tracker \x1b]0;title\x07 down", ""),
                             notChecked("tracker not checked: VORLA_TRACKER_URL is not set", "set it")};
  const bool codes = console::setEscapeCodes(false);
  EXPECT_EQ(renderFindings(findings),
            "✅ git version 2.39.2\n"
            "❌ no kubeconfig at /h/k.yaml\n"
            "   → run vorlasdk up\n"
            "❌ tracker ?]0;title? down\n"
            "➖ tracker not checked: VORLA_TRACKER_URL is not set\n"
            "   → set it\n");
  console::setEscapeCodes(true);
  EXPECT_EQ(renderFindings({findings[1]}),
            "❌ \x1b[31mno kubeconfig at /h/k.yaml\x1b[0m\n   → \x1b[33mrun vorlasdk up\x1b[0m\n");
  console::setEscapeCodes(codes);
  EXPECT_EQ(renderSummary(0), "\nEvery check passed.\n");
  EXPECT_EQ(renderSummary(2), "\n2 checks failed: see the lines marked ❌.\n");
}

}  // namespace
}  // namespace vorla::doctor
