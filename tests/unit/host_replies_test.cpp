// The tracker's and the git host's reply decoders: what they read, and how a
// reply they cannot read fails (never with the JSON library's own text).
#include <gtest/gtest.h>

#include <string>

#include "scm/host_replies.h"

using namespace vorla::scm;

namespace {

TEST(HostReplies, ReadTheMembersTheyNeed) {
  // The number under "self" does no harm because the decoder does not need that member; a number
  // under "key" makes the decoding fail, as the next test shows.
  const auto issue = decodeTrackedIssue(
      R"({"id":"10001","key":"ABC-12","self":1e3,"fields":{"summary":"Fix","assignee":{"displayName":"Anna"}}})");
  ASSERT_TRUE(issue.ok()) << issue.error();
  EXPECT_EQ(issue.value().id, "10001");
  EXPECT_EQ(issue.value().key, "ABC-12");
  EXPECT_EQ(issue.value().summary, "Fix");
  EXPECT_EQ(issue.value().assignee, "Anna");

  // A number beyond a double spoils nothing: the reply is read for what it holds.
  const auto huge = decodeTrackedIssue(R"({"key":"A-1","id":1e400})");
  ASSERT_TRUE(huge.ok()) << huge.error();
  EXPECT_EQ(huge.value().key, "A-1");

  // The second branch has a repository without a name. It is read as an empty string and keeps its
  // place in the list, so the list has one entry per branch.
  const auto dev = decodeDevStatus(R"({"detail":[{"branches":[{"repository":{"name":"a"}},{"repository":{}}]}]})");
  ASSERT_TRUE(dev.ok()) << dev.error();
  EXPECT_TRUE(dev.value().hasDetail);
  EXPECT_EQ(dev.value().branchRepos, (std::vector<std::string>{"a", ""}));
  const auto href = decodeCloneHref(R"({"links":{"clone":[{"href":"h/x.git"}]}})");
  EXPECT_EQ(href.value(), "h/x.git");
  const auto ref = decodeHostRef(R"({"object":{"sha":"abc","type":"tag"}})");
  EXPECT_EQ(ref.value().sha, "abc");
  EXPECT_EQ(ref.value().type, "tag");
}

TEST(HostReplies, AReplyTheyCannotReadFailsNamingIt) {
  // Shared start of each error from decodeTrackedIssue; what follows tells the fault: a parse
  // error with its position, the wrong type at the top, a member of the wrong type, or nesting
  // beyond the limit (600 levels against 512).
  const std::string issue = "cannot read the issue tracker's reply: ";
  struct Case {
    std::string body, error;
  } cases[] = {
      {"garbage", issue + "parse error at line 1, column 1: syntax error while parsing value - invalid literal; last read: 'g'"},
      {"[1]", issue + "array is not an object"},
      {"", issue + "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
      {R"({"key":5})", issue + "member \"key\": number is not a string"},
      {R"({"fields":[]})", issue + "member \"fields\": array is not an object"},
      {std::string(600, '[') + std::string(600, ']'), issue + "the JSON nests deeper than 512 levels"},
  };
  for (const auto& c : cases) {
    const auto decoded = decodeTrackedIssue(c.body);
    // Stops the test here if the decoding succeeded, since the next line reads the error of a
    // failed result.
    ASSERT_FALSE(decoded.ok()) << c.body;
    EXPECT_EQ(decoded.error(), c.error);
  }
  // Each decoder names its own reply in the error, so the same fault can be traced to the request
  // it came from. The member is named by its own key alone: "sha", not the path "object.sha" that
  // leads to it.
  EXPECT_EQ(decodeHostRef(R"({"object":{"sha":true}})").error(),
            "cannot read the git host's reference reply: member \"sha\": boolean is not a string");
  EXPECT_EQ(decodeDevStatus(R"({"detail":[{"branches":{}}]})").error(),
            "cannot read the issue tracker's development details: member \"branches\": object is not a list");
  EXPECT_EQ(decodeCloneHref(R"({"links":{"clone":[{"href":-1}]}})").error(),
            "cannot read the git host's repository reply: member \"href\": number is not a string");
}

}  // namespace
