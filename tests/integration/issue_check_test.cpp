// The issue check against the simulated issue tracker: the branch name, the
// request it sends, both endings of the process-ending variant, and the issue
// key kept inside its path segment.
#include <gtest/gtest.h>

#include "scm/issue_check.h"
#include "support/console_capture.h"
#include "support/job_platform.h"
#include "support/scm_hosts.h"

using namespace vorla;
using nlohmann::json;
using test::JobPlatform;

namespace {

json withFault(const std::string& target, json fault) {
  json data = test::scmData();
  data["hostFaults"][target] = std::move(fault);
  return data;
}

}  // namespace

TEST(IssueCheck, BuildsTheBranchNameFromTheTrackersKeyAndSummary) {
  JobPlatform platform(test::scmData());
  auto name = checkIssue("ABC-12", "annabianchi", test::scmSession(platform.sim(), "bitbucket"));
  ASSERT_TRUE(name.ok()) << name.error();
  EXPECT_EQ(name.value(), "ABC-12-annabianchi-Fix-login-page--v2-");

  auto requests = test::hostRequests(platform.sim());
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "GET");
  EXPECT_EQ(requests[0]["target"], "/rest/api/latest/issue/ABC-12");
  EXPECT_EQ(JobPlatform::header(requests[0], "Accept"), "application/json");
  EXPECT_EQ(JobPlatform::header(requests[0], "Authorization"), "Basic YW5uYUB2b3JsYS5pdDphdGwtc2VjcmV0LTc=");
}

TEST(IssueCheck, ReturnsEachFailureAsItsText) {
  struct Case {
    const char* name;
    json data;
    std::string token;
    std::string expected;  // empty: any text without a secret
  };
  const Case cases[] = {
      {"unknownIssue", test::scmData(), "atl-secret-7", "Issue ABC-999 not found"},
      {"wrongAccount", test::scmData(), "wrong", ""},
      {"garbage", withFault("/rest/api/latest/issue/ABC-999", "garbage"), "atl-secret-7", ""},
      {"droppedConnection", withFault("/rest/api/latest/issue/ABC-999", "drop"), "atl-secret-7", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobPlatform platform(c.data);
    LoginRes session = test::scmSession(platform.sim(), "bitbucket");
    session.AtlassianToken = c.token;
    auto name = checkIssue("ABC-999", "annabianchi", session);
    ASSERT_FALSE(name.ok());
    if (!c.expected.empty()) {
      EXPECT_EQ(name.error(), c.expected);
    }
    EXPECT_FALSE(name.error().empty());
    EXPECT_EQ(name.error().find(c.token), std::string::npos);
  }
}

TEST(IssueCheck, TheEndingVariantSaysByeAndEndsWithZero) {
  struct Case {
    const char* name;
    json data;
    std::string expectedStart;
  };
  const Case cases[] = {
      {"unknownIssue", test::scmData(), "\nThe issue does not exists\nBye\n\n"},
      {"garbage", withFault("/rest/api/latest/issue/ABC-999", "garbage"), "cannot read the issue tracker's reply: parse error"},
      {"droppedConnection", withFault("/rest/api/latest/issue/ABC-999", "drop"), "cannot read the issue tracker's reply: parse error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobPlatform platform(c.data);
    auto run = test::capture([&] { CheckIssue("ABC-999", "annabianchi", test::scmSession(platform.sim(), "x")); });
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out.rfind(c.expectedStart, 0), 0u) << run.out;
    EXPECT_TRUE(run.out.ends_with("\nBye\n\n")) << run.out;
  }
  JobPlatform platform(test::scmData());
  std::string name;
  auto run = test::capture([&] { name = CheckIssue("ABC-12", "ab", test::scmSession(platform.sim(), "x")); });
  EXPECT_EQ(run.exitStatus, std::nullopt);
  EXPECT_EQ(name, "ABC-12-ab-Fix-login-page--v2-");
}

TEST(IssueCheck, KeepsTheKeyInsideItsPathSegment) {
  const std::pair<std::string, std::string> cases[] = {
      {"A/B", "A%2FB"}, {"A?B", "A%3FB"}, {"A#B", "A%23B"}, {"50%", "50%25"},
      {"A B", "A%20B"}, {"..", "%2E%2E"}, {".", "%2E"},     {"A..B", "A..B"},
  };
  JobPlatform platform(test::scmData());
  for (const auto& [key, segment] : cases) (void)checkIssue(key, "ab", test::scmSession(platform.sim(), "x"));
  auto requests = test::hostRequests(platform.sim());
  ASSERT_EQ(requests.size(), std::size(cases));
  for (size_t i = 0; i < requests.size(); ++i)
    EXPECT_EQ(requests[i]["target"], "/rest/api/latest/issue/" + cases[i].second) << cases[i].first;
}
