// JSON from servers and stores: every fault of the library is a parse error,
// and deep nesting is refused before it can overflow the stack.
#include <gtest/gtest.h>

#include "jobs/promote_version.h"
#include "jobs/replies.h"
#include "support/console_capture.h"
#include "util/json_reader.h"

namespace {

// Wraps inner in exactly depth arrays; the default inner adds no level, so nested(512) sits on the
// limit and nested(513) is one past it.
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
      {"number too large for a double", R"({"error":"No Error message","id":1e999})", true},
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
    // The error text is empty exactly when a document is returned, so a caller may test either
    // one.
    EXPECT_EQ(error.empty(), c.ok) << c.what << ": " << error;
  }
}

// The largest double is about 1.8e308, so in [1.5e308,2e308] only the second number turns into
// text. The text keeps the digits as they were sent, sign and exponent included, and the same
// digits inside a string are left alone.
TEST(JsonReader, NumbersBeyondADoubleAreReadAsTheirDigits) {
  struct Case {
    std::string text, member, expected;
  } cases[] = {
      {R"({"id":1e999,"n":1})", "id", R"("1e999")"},
      {R"({"id":-1E+400})", "id", R"("-1E+400")"},
      {"{\"id\":1" + std::string(400, '0') + "}", "id", "\"1" + std::string(400, '0') + "\""},
      {R"({"id":1e-999,"big":1e999})", "id", "0.0"},  // too small is zero, as the library reads it
      {R"({"s":"1e999 \" 1e999","big":1e999})", "s", R"("1e999 \" 1e999")"},
      {R"({"a":[1.5e308,2e308]})", "a", R"([1.5e+308,"2e308"])"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto doc = vorla::util::parseJson(c.text, error);
    ASSERT_TRUE(doc) << c.text << ": " << error;
    // dump() puts quotes around text, so the comparison also tells a number kept as text from a
    // real number.
    EXPECT_EQ((*doc)[c.member].dump(), c.expected) << c.text;
  }
}

TEST(JsonReader, ReplyDecodersReadWhatTheyNeedAndNameTheReplyTheyCouldNotRead) {
  // The oversized id does not stop the decoder from reading the member it needs.
  auto job = vorla::jobs::parseSetJobRes(R"({"error":"No Error message","id":1e999})");
  EXPECT_FALSE(job.error) << *job.error;
  EXPECT_EQ(job.value.Error, "No Error message");
  auto garbage = vorla::jobs::parseSetJobRes(R"({"error":)");
  ASSERT_TRUE(garbage.error);
  EXPECT_EQ(*garbage.error, "the setJob reply could not be read: it is not JSON");
  // An error does not empty the value: message_id fails because 1e999 is no integer, yet ok and
  // text are still filled in. A caller must therefore check error and not judge by the value.
  auto chat = vorla::jobs::parseTelegramReply(R"({"ok":true,"result":{"message_id":1e999,"text":"sent"}})");
  ASSERT_TRUE(chat.error);
  EXPECT_EQ(*chat.error, "the sendMessage reply member \"message_id\" is not an integer");
  EXPECT_TRUE(chat.value.Ok);
  EXPECT_EQ(chat.value.Result.Text, "sent");

  // These two have no error to return: parseVersions gives an empty list, and buildDetail gives an
  // empty string and prints the reason, which is why its output is captured.
  const std::string deepVersions = R"([{"version":"1","x":)" + nested(300000) + "}]";
  EXPECT_TRUE(vorla::jobs::parseVersions(deepVersions).empty());
  std::string detail;
  auto run = vorla::test::capture([&] { detail = vorla::jobs::buildDetail(nested(300000)); });
  EXPECT_EQ(detail, "");
  EXPECT_NE(run.out.find("deeper than 512"), std::string::npos) << run.out;
}

}  // namespace
