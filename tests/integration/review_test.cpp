// The review command in-process against the simulated tracker and git host:
// the summary lines, the repository choice and every way it ends.
#include <gtest/gtest.h>

#include "scm/review.h"
#include "support/console_capture.h"
#include "support/job_platform.h"
#include "support/scm_hosts.h"

using namespace vorla;
using nlohmann::json;
using test::JobPlatform;

namespace {

// Runs the review command on issue ABC-12 and checks the printed text, the exit status and the
// requests sent. branchesIn builds the development status that links the issue to its
// repositories, with one branch for each name given, repeated names included; the tests store it
// under the issue's id, 10012, before the platform starts. Status 9 marks a run that got as far as
// a repository, 0 one that ended with Bye, and 1 a repository given by name that the issue does
// not have. The later table supplies answers by name instead of by keys.
json branchesIn(std::vector<std::string> repos) {
  json branches = json::array();
  for (const auto& r : repos) branches.push_back({{"name", "ABC-12-x"}, {"repository", {{"name", r}}}});
  json detail = json::array({json{{"branches", branches}, {"pullRequests", json::array()}}});
  return json{{"errors", json::array()}, {"detail", detail}};
}

struct ReviewCase {
  const char* name;
  json devStatus;                  // the development status of ABC-12 (null: none known)
  json faults = json::object();
  std::string typed = "ABC-12";
  std::string trackerToken = "atl-secret-7";
  // Each text is searched for after the end of the one before it.
  std::vector<std::string> shown;  // in this order
  int status = 9;
  std::vector<std::string> notShown = {};
};

void PrintTo(const ReviewCase& c, std::ostream* os) { *os << c.name; }

// In the branch name each space and bracket of the summary becomes one hyphen and runs are not
// merged, so "page (v2)" turns into "page--v2-".
const std::string kCaptions =
    "Issue summary: Fix login page (v2)\nIssue feature branch: ABC-12-annabianchivorlait-Fix-login-page--v2-\n"
    "Issue assignee: Anna Bianchi\n";

// Two rows look alike but end differently. Without a development status the summary is still
// printed, with an empty repository list; with a status that has no branches the run ends before
// the summary. The garbage row spoils settings-worker, the second repository, and still no summary
// appears, which shows that the repositories are looked up before anything about the issue is
// printed.
std::vector<ReviewCase> cases() {
  const json two = branchesIn({"settings-api", "settings-worker"});
  return {
      {"twoRepositoriesAreListed", two, {}, "ABC-12", "atl-secret-7",
       {"Issue: ABC-12\n", "\n" + kCaptions + "Affected repositories: settings-api, settings-worker\n\n",
        "Choosew repository", "Repository:", "settings-api"}},
      {"oneRepositoryIsTakenWithoutAList", branchesIn({"settings-api"}), {}, "ABC-12", "atl-secret-7",
       {"\n" + kCaptions + "Affected repositories: settings-api\n\n"}, 9, {"Choosew repository"}},
      {"unknownIssue", two, {}, "abc-99", "atl-secret-7", {"\nThe issue does not exists\nBye\n\n"}, 0,
       {"Issue summary:"}},
      {"wrongTrackerAccount", two, {}, "ABC-12", "wrong", {"parse error", "Bye\n\n"}, 0, {"Issue summary:"}},
      {"noDevelopmentDetails", nullptr, {}, "ABC-12", "atl-secret-7",
       {"ATLASSIAN E BITBUCKET NON SONO LEGATI\n\n" + kCaptions + "Affected repositories: \n\nBye\n\n"}, 0},
      {"noBranches", branchesIn({}), {}, "ABC-12", "atl-secret-7",
       {"\nYou do not hane any affected repository\nI can't find a feature branch on issue: ABC-12\nBye\n\n"}, 0,
       {"Issue summary:"}},
      {"gitHostGarbage", two, {{"/git/repositories/vorla-factory/settings-worker", "garbage"}}, "ABC-12",
       "atl-secret-7", {"parse error", "Bye\n\n"}, 0, {"Issue summary:"}},
      {"noCloneLinks", two, {{"/git/repositories/vorla-factory/settings-api", {{"status", 200}, {"body", "{}"}}}},
       "ABC-12", "atl-secret-7", {"The repository settings-api has no clone link to work with\nBye\n\n"}, 0},
      {"devStatusDropped", two, {{"/rest/dev-status/latest/issue/details", "drop"}}, "ABC-12", "atl-secret-7",
       {"Bye\n\n"}, 0, {"Issue summary:"}},
  };
}

}  // namespace

class ReviewTest : public ::testing::TestWithParam<ReviewCase> {};

TEST_P(ReviewTest, ShowsTheIssueAndItsRepositories) {
  const ReviewCase& c = GetParam();
  json data = test::scmData();
  // The git host has to know this repository too, because the command looks up each repository of
  // the issue and not just the chosen one.
  data["gitHost"]["repos"]["settings-worker"] = {{"branches", json::object()}};
  // A null status adds no entry, which is a different case from an entry with an empty branch
  // list.
  if (!c.devStatus.is_null()) data["tracker"]["devStatus"]["10012"] = c.devStatus;
  data["hostFaults"] = c.faults;
  JobPlatform platform(data);
  LoginRes session = test::scmSession(platform.sim(), "bitbucket");
  session.AtlassianToken = c.trackerToken;

  // The first Enter sends the issue, the second takes the first repository in the list. Rows that
  // end earlier or have one repository leave it unused.
  auto run = test::capture([&] { Review(session); }, c.typed + "\r\r");
  EXPECT_EQ(run.exitStatus, c.status) << run.out;
  size_t at = 0;
  for (const auto& text : c.shown) {
    size_t found = run.out.find(text, at);
    // Has to stop the test: adding the length to npos would wrap round to a small offset, and the
    // next search would start in the wrong place.
    ASSERT_NE(found, std::string::npos) << "no [" << text << "] after " << at << " in:\n" << run.out;
    at = found + text.size();
  }
  for (const auto& text : c.notShown) EXPECT_EQ(run.out.find(text), std::string::npos) << run.out;
  // Holds for every row, so error messages must not print the tokens either.
  for (const char* secret : {"atl-secret-7", "git-secret-9"}) EXPECT_EQ(run.out.find(secret), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Endings, ReviewTest, ::testing::ValuesIn(cases()),
                         [](const auto& p) { return std::string(p.param.name); });

// Pins the full request sequence: the issue is read twice, its development status once by numeric
// id, then the git host once for each listed repository. settings-api is listed twice on purpose;
// it is asked for twice and printed twice, so duplicates are not merged.
TEST(Review, SendsTheThreeRequestKinds) {
  json data = test::scmData();
  data["tracker"]["devStatus"]["10012"] = branchesIn({"settings-api", "settings-api"});
  JobPlatform platform(data);
  auto run = test::capture([&] { Review(test::scmSession(platform.sim(), "github")); }, "ABC-12\r\r");
  EXPECT_EQ(run.exitStatus, 9);
  std::vector<std::string> targets;
  for (const auto& r : test::hostRequests(platform.sim())) targets.push_back(r["target"]);
  const std::vector<std::string> expected = {
      "/rest/api/latest/issue/ABC-12", "/rest/api/latest/issue/ABC-12",
      "/rest/dev-status/latest/issue/details?issueId=10012",
      "/git/repositories/vorla-factory/settings-api", "/git/repositories/vorla-factory/settings-api"};
  EXPECT_EQ(targets, expected);
  EXPECT_NE(run.out.find("Affected repositories: settings-api, settings-api\n"), std::string::npos) << run.out;
}

TEST(Review, ARedirectIsNotFollowed) {
  json data = test::scmData();
  data["tracker"]["devStatus"]["10012"] = branchesIn({"settings-api"});
  // The redirect points at another simulator's listener, which must get nothing.
  test::SimProcess other(test::SimOptions(json::object()));
  json redirected = data;
  redirected["hostFaults"] = {{"/git/repositories/vorla-factory/settings-api",
                               {{"redirect", other.httpUrl() + "/git/repositories/vorla-factory/settings-api"}}}};
  JobPlatform redirecting(redirected);
  // One Enter is enough, as the run ends at the repository lookup, before any choice.
  auto run = test::capture([&] { Review(test::scmSession(redirecting.sim(), "bitbucket")); }, "ABC-12\r");
  EXPECT_EQ(run.exitStatus, 0) << run.out;
  EXPECT_NE(run.out.find("Bye\n\n"), std::string::npos);
  // A followed redirect would leave a request here. Status 0 and Bye alone would not prove that
  // none was made.
  EXPECT_TRUE(other.requests().empty());
}

// The issue and the repository given by name: nothing is asked; a repository
// the issue does not have ends the run, even when it has only one.
struct GivenReviewCase {
  const char* name;
  std::vector<std::string> repos;                           // the issue's repositories
  std::vector<std::pair<std::string, std::string>> given;   // answer name, value
  std::string keys;                                         // typed for what is not given
  int status;
  std::string shown;
  std::vector<std::string> taken;                           // "name=value", in order
};

void PrintTo(const GivenReviewCase& c, std::ostream* os) { *os << c.name; }

class GivenReviewTest : public ::testing::TestWithParam<GivenReviewCase> {};

TEST_P(GivenReviewTest, AsksOnlyWhatIsNotGiven) {
  const GivenReviewCase& c = GetParam();
  json data = test::scmData();
  data["gitHost"]["repos"]["settings-worker"] = {{"branches", json::object()}};
  data["tracker"]["devStatus"]["10012"] = branchesIn(c.repos);
  JobPlatform platform(data);
  // Lives outside the captured call because the answers it recorded are read after the command has
  // ended.
  choosers::Answers answers("review");
  for (const auto& [name, value] : c.given) answers.give(name, value);
  auto run = test::capture([&] { Review(test::scmSession(platform.sim(), "bitbucket"), &answers); }, c.keys);
  EXPECT_EQ(run.exitStatus, c.status) << run.out;
  EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
  // This is the prompt. "Issue summary: " does not match, since there the colon does not follow
  // "Issue" directly.
  EXPECT_EQ(run.out.find("Issue: "), std::string::npos) << "the issue is given\n" << run.out;
  // Keys are typed in exactly those rows where something is left to ask.
  EXPECT_EQ(answers.askedSomething(), !c.keys.empty());
  std::vector<std::string> taken;
  for (const auto& answer : answers.taken()) taken.push_back(answer.name + "=" + answer.value);
  // Choices made by key are recorded like given ones: RepositoryAsked gives just the issue, yet
  // repo=settings-worker is in the list. A name that was turned down is not recorded.
  EXPECT_EQ(taken, c.taken);
}

// "settings" is the start of both repository names and is still refused, so a name has to match in
// full. In RepositoryAsked, cursor down and Enter take the second repository.
INSTANTIATE_TEST_SUITE_P(
    Answers, GivenReviewTest,
    ::testing::Values(
        GivenReviewCase{"EverythingGiven", {"settings-api", "settings-worker"},
                        {{"issue", "ABC-12"}, {"repo", "settings-worker"}}, "", 9,
                        "Affected repositories: settings-api, settings-worker\n\n",
                        {"issue=ABC-12", "repo=settings-worker"}},
        GivenReviewCase{"RepositoryAsked", {"settings-api", "settings-worker"}, {{"issue", "ABC-12"}},
                        "\x1b[B\r", 9, "Choosew repository", {"issue=ABC-12", "repo=settings-worker"}},
        GivenReviewCase{"UnknownRepository", {"settings-api", "settings-worker"},
                        {{"issue", "ABC-12"}, {"repo", "settings"}}, "", 1,
                        "No repository named 'settings'. Available: settings-api, settings-worker\n",
                        {"issue=ABC-12"}},
        GivenReviewCase{"NotTheOnlyRepository", {"settings-api"},
                        {{"issue", "ABC-12"}, {"repo", "settings-worker"}}, "", 1,
                        "No repository named 'settings-worker'. Available: settings-api\n",
                        {"issue=ABC-12"}}),
    [](const auto& p) { return std::string(p.param.name); });
