// JSON from servers and stores: every fault of the library is a parse error,
// and deep nesting is refused before it can overflow the stack.
#include <gtest/gtest.h>

#include "jobs/promote_version.h"
#include "jobs/replies.h"
#include "support/console_capture.h"
#include "util/json_reader.h"

namespace {

std::string nested(size_t depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(JsonReader, RefusesWhatTheLibraryThrowsOrWhatNestsTooDeep) {
  struct Case {
    const char* what;
    std::string text;
    bool ok;
  } cases[] = {
      {"plain object", R"({"a":[1,{"b":"]["}]})", true},
      {"number too large for a double", R"({"error":"No Error message","id":1e999})", false},
      {"broken", R"({"a":)", false},
      {"512 levels", nested(512), true},
      {"513 levels", nested(513), false},
      {"300000 levels", nested(300000), false},
      {"brackets inside strings do not count", "[\"" + std::string(1000, '[') + "\"]", true},
  };
  for (const auto& c : cases) {
    std::string error;
    auto doc = vorla::util::parseJson(c.text, error);
    EXPECT_EQ(doc.has_value(), c.ok) << c.what;
    EXPECT_EQ(error.empty(), c.ok) << c.what << ": " << error;
  }
}

TEST(JsonReader, ReplyDecodersReportTheFaultInsteadOfThrowing) {
  const std::string overflow = R"({"error":"No Error message","id":1e999})";
  auto job = vorla::jobs::parseSetJobRes(overflow);
  ASSERT_TRUE(job.error);
  EXPECT_NE(job.error->find("number overflow"), std::string::npos) << *job.error;
  auto chat = vorla::jobs::parseTelegramReply(R"({"ok":true,"result":{"message_id":1e999}})");
  EXPECT_TRUE(chat.error);

  const std::string deepVersions = R"([{"version":"1","x":)" + nested(300000) + "}]";
  EXPECT_TRUE(vorla::jobs::parseVersions(deepVersions).empty());
  std::string detail;
  auto run = vorla::test::capture([&] { detail = vorla::jobs::buildDetail(nested(300000)); });
  EXPECT_EQ(detail, "");
  EXPECT_NE(run.out.find("deeper than 512"), std::string::npos) << run.out;
}

}  // namespace
