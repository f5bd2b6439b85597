// Issue branches on the simulated git host, one table over both API kinds:
// what is printed, what is returned, and the creation request's body.
#include <gtest/gtest.h>

#include <tuple>

#include "scm/issue_branch.h"
#include "support/console_capture.h"
#include "support/job_platform.h"
#include "support/scm_hosts.h"

using namespace vorla;
using nlohmann::json;
using nlohmann::ordered_json;
using test::JobPlatform;

namespace {

const std::string kMissing = "\nThe branch is missing.\nI create the branch \n";

std::string created(const std::string& branch) { return "Branch " + branch + " on settings-api created\n"; }

struct BranchCase {
  const char* name;
  std::string action, branch, from, repo = "settings-api", group = "core";
  json faults = json::object();
  bool wrongAccount = false;
  std::string out;
  std::string workspaceError, ownerError;            // what checkIssueBranch returns
  ordered_json workspaceBody, ownerBody;             // the creation request (null: none)
};

void PrintTo(const BranchCase& c, std::ostream* os) { *os << c.name; }

ordered_json workspaceBody(const std::string& name, const std::string& hash) {
  return {{"name", name}, {"target", {{"hash", hash}}}};
}
ordered_json ownerBody(const std::string& name, const std::string& sha) {
  return {{"ref", "refs/heads/" + name}, {"sha", sha}};
}

BranchCase& add(std::vector<BranchCase>& c, const char* name, std::string action, std::string branch,
                std::string from, std::string repo = "settings-api", std::string group = "core") {
  BranchCase b;
  b.name = name;
  b.action = std::move(action);
  b.branch = std::move(branch);
  b.from = std::move(from);
  b.repo = std::move(repo);
  b.group = std::move(group);
  c.push_back(std::move(b));
  return c.back();
}

std::vector<BranchCase> cases() {
  std::vector<BranchCase> c;
  add(c, "exists", "continue", "ABC-12-old", "SPRINT-10");
  c.back().out = "\n\nThe branch already exists.\n";
  add(c, "missingIsCreated", "continue", "ABC-13-new", "SPRINT-10");
  c.back().out = "\n" + kMissing + created("ABC-13-new");
  c.back().workspaceBody = workspaceBody("ABC-13-new", "SPRINT-10");
  c.back().ownerBody = ownerBody("ABC-13-new", "c1c1c1");
  add(c, "initOnExisting", "init", "ABC-12-old", "SPRINT-10");
  c.back().out = "\nBranch ABC-12-old on settings-api Removed\n" + kMissing + created("ABC-12-old");
  c.back().workspaceBody = workspaceBody("ABC-12-old", "SPRINT-10");
  c.back().ownerBody = ownerBody("ABC-12-old", "c1c1c1");
  add(c, "initOnMissing", "init", "ABC-13-new", "SPRINT-10");
  c.back().out = "\nBranch ABC-13-new on settings-api Removed\n" + kMissing + created("ABC-13-new");
  c.back().workspaceBody = workspaceBody("ABC-13-new", "SPRINT-10");
  c.back().ownerBody = ownerBody("ABC-13-new", "c1c1c1");
  add(c, "slaveTeamTakesTheGroupsSprint", "continue", "ABC-13-new", "SPRINT-10", "settings-api", "shop");
  c.back().out = "Working on Microservice as Slave Team\n\n" + kMissing + created("ABC-13-new");
  c.back().workspaceBody = workspaceBody("ABC-13-new", "SHOP-10");
  c.back().ownerBody = ownerBody("ABC-13-new", "5h0p5h");
  add(c, "unknownSourceIsRefused", "continue", "ABC-13-new", "NOPE");
  c.back().out = "\n" + kMissing;
  c.back().workspaceError = "400 - 400 Bad Request";
  c.back().ownerError = "422 - 422 Unprocessable Entity";
  c.back().workspaceBody = workspaceBody("ABC-13-new", "NOPE");
  c.back().ownerBody = ownerBody("ABC-13-new", "");
  add(c, "hotfixFromTag", "hotfix", "HF-1", "v1.0");
  c.back().out = "\n" + kMissing + created("HF-1");
  c.back().workspaceBody = workspaceBody("HF-1", "v1.0");
  c.back().ownerBody = ownerBody("HF-1", "7a7a7a");
  add(c, "hotfixFromAnnotatedTag", "hotfix", "HF-2", "v2.0");
  c.back().out = "\n" + kMissing + created("HF-2");
  c.back().workspaceBody = workspaceBody("HF-2", "v2.0");
  c.back().ownerBody = ownerBody("HF-2", "c2c2c2");
  add(c, "wrongAccount", "continue", "ABC-12-old", "SPRINT-10");
  c.back().wrongAccount = true;
  c.back().out = "\n" + kMissing;
  c.back().workspaceError = c.back().ownerError = "401 - 401 Unauthorized";
  c.back().workspaceBody = workspaceBody("ABC-12-old", "SPRINT-10");
  c.back().ownerBody = ownerBody("ABC-12-old", "");
  add(c, "removalForbidden", "init", "ABC-12-old", "SPRINT-10");
  c.back().faults = {{"DELETE /git/repositories/vorla/settings-api/refs/branches/ABC-12-old", {{"status", 403}}},
                     {"DELETE /git/repos/anna-git/settings-api/git/refs/heads/ABC-12-old", {{"status", 403}}}};
  c.back().out = "\nBranch ABC-12-old on settings-api not removed: 403 - 403 Forbidden\n\nThe branch already exists.\n";
  add(c, "repositoryMissing", "continue", "ABC-13-new", "SPRINT-10", "ghost");
  c.back().out = "\n" + kMissing + "\nThe repository is missing.\nI create the branch \n";
  c.back().workspaceError = c.back().ownerError = "404 - 404 Not Found";
  c.back().workspaceBody = workspaceBody("ABC-13-new", "SPRINT-10");
  c.back().ownerBody = ownerBody("ABC-13-new", "");
  add(c, "hashDoesNotCutTheName", "continue", "HOT#X", "SPRINT-10");
  c.back().out = "\n" + kMissing + created("HOT#X");
  c.back().workspaceBody = workspaceBody("HOT#X", "SPRINT-10");
  c.back().ownerBody = ownerBody("HOT#X", "c1c1c1");
  add(c, "quoteInTheBody", "continue", "ABC-\"q\"", "SPRINT-10");
  c.back().out = "\n" + kMissing + created("ABC-\"q\"");
  c.back().workspaceBody = workspaceBody("ABC-\"q\"", "SPRINT-10");
  c.back().ownerBody = ownerBody("ABC-\"q\"", "c1c1c1");
  return c;
}

// The bodies of the creation requests, as parsed JSON in their member order.
std::vector<ordered_json> creations(const test::SimProcess& sim) {
  std::vector<ordered_json> found;
  for (const auto& r : test::hostRequests(sim))
    if (r["method"] == "POST") found.push_back(ordered_json::parse(r["body"].get<std::string>()));
  return found;
}

}  // namespace

class IssueBranchTest : public ::testing::TestWithParam<std::tuple<BranchCase, std::string>> {};

TEST_P(IssueBranchTest, ChecksRemovesAndCreatesTheBranch) {
  const auto& [c, kind] = GetParam();
  const bool workspace = kind == "bitbucket";
  json data = test::scmData();
  data["hostFaults"] = c.faults;
  JobPlatform platform(data);
  LoginRes session = test::scmSession(platform.sim(), kind);
  if (c.wrongAccount) session.TokenGit = "wrong-token";
  Istanza ires;
  ires.Group = c.group;

  std::string error;
  auto run = test::capture([&] { error = checkIssueBranch(c.action, c.branch, c.from, c.repo, ires, session); });
  EXPECT_EQ(run.exitStatus, std::nullopt);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(error, workspace ? c.workspaceError : c.ownerError);

  const ordered_json& body = workspace ? c.workspaceBody : c.ownerBody;
  auto posted = creations(platform.sim());
  if (body.is_null()) {
    EXPECT_TRUE(posted.empty());
  } else {
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].dump(), body.dump());  // members and their order
  }
  for (const auto& r : test::hostRequests(platform.sim())) {
    EXPECT_EQ(r["target"].get<std::string>().rfind(workspace ? "/git/repositories/vorla/" : "/git/repos/anna-git/", 0),
              0u) << r["target"];
    EXPECT_FALSE(JobPlatform::header(r, "Authorization").empty());
  }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, IssueBranchTest,
                         ::testing::Combine(::testing::ValuesIn(cases()), ::testing::Values("bitbucket", "github")),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param);
                         });

TEST(IssueBranch, OnlyLowerCaseBitbucketSelectsTheWorkspaceApi) {
  JobPlatform platform(test::scmData());
  auto run = test::capture([&] {
    EXPECT_EQ(deleteBranch("ABC-12-old", "settings-api", test::scmSession(platform.sim(), "Bitbucket")), "");
  });
  auto requests = test::hostRequests(platform.sim());
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["target"], "/git/repos/anna-git/settings-api/git/refs/heads/ABC-12-old");
  EXPECT_EQ(run.out, "Branch ABC-12-old on settings-api Removed\n");
}

TEST(IssueBranch, RemovalReturnsARefusalAndTheTransportFailure) {
  json data = test::scmData();
  data["hostFaults"] = {{"DELETE /git/repositories/vorla/settings-api/refs/branches/A", {{"status", 500}}},
                        {"DELETE /git/repositories/vorla/settings-api/refs/branches/B", "drop"}};
  JobPlatform platform(data);
  LoginRes session = test::scmSession(platform.sim(), "bitbucket");
  auto run = test::capture([&] {
    EXPECT_EQ(deleteBranch("A", "settings-api", session), "500 - 500 Internal Server Error");
    EXPECT_FALSE(deleteBranch("B", "settings-api", session).empty());
  });
  EXPECT_EQ(run.out, "Branch A on settings-api not removed: 500 - 500 Internal Server Error\n");
}

TEST(IssueBranch, ATransportFailureOfTheCreationIsReturned) {
  json data = test::scmData();
  data["hostFaults"] = {{"POST /git/repositories/vorla/settings-api/refs/branches", "drop"}};
  JobPlatform platform(data);
  Istanza ires;
  ires.Group = "core";
  std::string error;
  auto run = test::capture(
      [&] { error = checkIssueBranch("continue", "N-1", "SPRINT-10", "settings-api", ires,
                                     test::scmSession(platform.sim(), "bitbucket")); });
  EXPECT_FALSE(error.empty());
  EXPECT_NE(error.rfind("0 - ", 0), 0u) << error;
  EXPECT_EQ(error.find("git-secret-9"), std::string::npos);
}

TEST(IssueBranch, EveryNameStaysInsideItsPathSegment) {
  struct Case {
    std::string repo, branch, target;
  };
  const Case cases[] = {
      {"a/b", "x?y", "/git/repositories/ws%2F../a%2Fb/refs/branches/x%3Fy"},
      {"..", "..", "/git/repositories/ws%2F../%2E%2E/refs/branches/%2E%2E"},
      {"settings-api", "50% off#1 now", "/git/repositories/ws%2F../settings-api/refs/branches/50%25%20off%231%20now"},
      {"settings-api", "feature/x", "/git/repositories/ws%2F../settings-api/refs/branches/feature%2Fx"},
  };
  JobPlatform platform(test::scmData());
  LoginRes session = test::scmSession(platform.sim(), "bitbucket");
  session.WorkspaceGit = "ws/..";
  auto run = test::capture([&] {
    for (const auto& c : cases) (void)deleteBranch(c.branch, c.repo, session);
  });
  auto requests = test::hostRequests(platform.sim());
  ASSERT_EQ(requests.size(), std::size(cases));
  for (size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(requests[i]["target"], cases[i].target);
}
