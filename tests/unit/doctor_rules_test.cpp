// The doctor's pure rules: the git host setting, how findings and addresses
// are printed, and how far the tool's file is hashed.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>

#include "console/escape_codes.h"
#include "doctor/file_digest.h"
#include "doctor/finding.h"
#include "doctor/server_checks.h"
#include "doctor/shown_address.h"
#include "support/env_override.h"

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

TEST(DoctorRules, AddressesShowNeitherUserInformationNorQueryNorFragment) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://api.example", "https://api.example"},
      {"https://api.example:8443/base/path", "https://api.example:8443/base/path"},
      {"https://git.example/api/v4?private_token=glpat-123", "https://git.example/api/v4?***"},
      {"http://user:secret@tracker.example:8080/jira", "http://***@tracker.example:8080/jira"},
      {"https://u:p@h/p?q=1#frag", "https://***@h/p?***#***"},
      {"https://h/p#frag?not-a-query", "https://h/p#***"},
      {"https://h?token=t", "https://h?***"},
      {"https://u:p@ss:w@rd@h/", "https://***@h/"},   // the last "@" before the path ends it
      {"https://u:p#ss@h/x", "https://***@h/x"},      // a "#" in a password does not show its front
      {"https://h/users/@me", "https://h/users/@me"},  // an "@" in the path is no user information
      {"git@git.example:2222", "***@git.example:2222"},
      {"127.0.0.1:51051", "127.0.0.1:51051"},
      {"", ""},
  };
  for (const auto& [address, shown] : cases) EXPECT_EQ(shownAddress(address), shown) << address;
}

#ifndef _WIN32  // a FIFO and /dev/zero
// The tool's file is hashed only as a regular file, up to a size, until a deadline.
TEST(DoctorRules, TheToolIsHashedWithinItsBounds) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const fs::path file = dir.path() / "tool", fifo = dir.path() / "fifo", link = dir.path() / "zero";
  const fs::path huge = dir.path() / "huge";
  std::ofstream(file) << "abc";
  std::ofstream(huge) << "";
  fs::resize_file(huge, 1ull << 40);  // 1 TiB, sparse
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", link);
  const auto later = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  struct Case {
    const char* name;
    fs::path path;
    DigestBounds bounds;
    std::string expected;  // the digest, or the start of the error
  } cases[] = {
      {"WholeFile", file, {1 << 20, later}, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"Fifo", fifo, {1 << 20, later}, "not a regular file that can be read"},
      {"LinkToDevZero", link, {1 << 20, later}, "not a regular file that can be read"},
      {"Missing", dir.path() / "none", {1 << 20, later}, "not a regular file that can be read"},
      {"SparseTebibyte", huge, {1ull << 30, later},
       "the file has 1099511627776 bytes, more than the 1024 MiB a build of the tool has"},
      {"PastItsDeadline", file, {1 << 20, past}, "hashing stopped after 0 MiB: it took too long"},
  };
  for (const Case& c : cases) {
    const auto digest = sha256OfFile(c.path.string(), c.bounds);
    EXPECT_EQ(digest.ok() ? digest.value() : digest.error(), c.expected) << c.name;
  }
}
#endif

}  // namespace
}  // namespace vorla::doctor
