// The JSON log line: member order, levels, escapes, value kinds, time.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <thread>
#include <vector>

#include "util/log_line.h"
#include "util/logga.h"

namespace vorla {
namespace {

// Captures what Logga writes, one entry per write.
class LoggaCapture {
 public:
  // The sink lambda holds a pointer to this object, so the capture must stay at its address until
  // the destructor takes the sink away. One sink call becomes one entry, which lets the tests
  // count writes as well as compare text.
  LoggaCapture() {
    setLogSink([this](std::string_view s) {
      std::lock_guard lock(mutex_);
      writes_.emplace_back(s);
    });
  }
  // Unhooks the lambda before the members it uses are destroyed.
  ~LoggaCapture() { setLogSink(nullptr); }
  // Returns a copy made under the lock, so a test can walk through it without holding the mutex.
  std::vector<std::string> writes() {
    std::lock_guard lock(mutex_);
    return writes_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> writes_;
};

TEST(LoggaLine, MembersInOrderWithTheTimeInItsZone) {
  // The last number is the zone offset in seconds: 7200 / 3600 gives +02:00. The clock fields are
  // already local, so 14:03:07 is printed unshifted.
  logline::Fields f{"job-7", "src/x.cpp:12", "info", "hello", 4242, {2026, 5, 9, 14, 3, 7, 7200}};
  EXPECT_EQ(logline::format(f),
            "{\"JobID\":\"job-7\",\"caller\":\"src/x.cpp:12\",\"level\":\"info\",\"msg\":\"hello\","
            "\"pid\":4242,\"time\":\"2026-05-09T14:03:07+02:00\"}\n");
}

TEST(LoggaLine, TimeOffsets) {
  struct Case {
    int offset;
    const char* text;
  };
  // 19800 s is 5 h 30 min. For -34200 s the sign is written once and the parts stay positive:
  // -09:30. A zero offset is written +00:00, not Z.
  for (const Case& c : {Case{0, "2026-01-02T03:04:05+00:00"}, Case{19800, "2026-01-02T03:04:05+05:30"},
                        Case{-10800, "2026-01-02T03:04:05-03:00"}, Case{-34200, "2026-01-02T03:04:05-09:30"}}) {
    EXPECT_EQ(logline::rfc3339({2026, 1, 2, 3, 4, 5, c.offset}), c.text) << c.offset;
  }
}

// The first entry decides and an empty list means info. "warn" is accepted and comes out as
// "warning", while "warning" itself is not accepted as input.
TEST(LoggaLine, Levels) {
  using V = std::vector<std::string>;
  EXPECT_EQ(logline::levelFor(V{}), "info");
  EXPECT_EQ(logline::levelFor(V{"info"}), "info");
  EXPECT_EQ(logline::levelFor(V{"warn"}), "warning");
  EXPECT_EQ(logline::levelFor(V{"error", "info"}), "error");
  EXPECT_EQ(logline::levelFor(V{"warning"}), std::nullopt);
  EXPECT_EQ(logline::levelFor(V{"debug", "info"}), std::nullopt);
  EXPECT_EQ(logline::levelFor(V{""}), std::nullopt);
}

TEST(LoggaLine, QuotingEscapesHtmlControlsAndRepairsUtf8) {
  struct Case {
    std::string in, out;
  };
  // Bytes that form no valid UTF-8 are replaced one by one: the cut sequence E2 82 gives two
  // replacement characters, the encoded surrogate three. Valid sequences pass unchanged, but
  // U+2028 and U+2029 are escaped.
  const std::vector<Case> cases = {
      {"a<b>&c", R"("a\u003cb\u003e\u0026c")"},
      {"quote \" back \\", R"("quote \" back \\")"},
      {"tab\tline\ncr\r\x01", R"("tab\tline\ncr\r\u0001")"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"bad \xFF end", R"("bad \ufffd end")"},
      {"cut \xE2\x82", R"("cut \ufffd\ufffd")"},
      {"overlong \xC0\xAF", R"("overlong \ufffd\ufffd")"},
      {"surrogate \xED\xA0\x80", R"("surrogate \ufffd\ufffd\ufffd")"},
      {"sep \xE2\x80\xA8\xE2\x80\xA9", R"("sep \u2028\u2029")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(logline::quote(c.in), c.out) << c.in;
    EXPECT_TRUE(nlohmann::json::accept(c.out)) << c.out;
  }
}

TEST(LoggaLine, FloatsAsPercentV) {
  struct Case {
    double value;
    const char* text;
  };
  // Exponent form starts between 100000 and 1e6 at the top, and between 0.0001 and 0.00001 at the
  // bottom. The digits are the shortest that identify the value, with at least two for the
  // exponent.
  for (const Case& c : {Case{3.25, "3.25"}, Case{100000, "100000"}, Case{1e6, "1e+06"},
                        Case{1234567.5, "1.2345675e+06"}, Case{0.0001, "0.0001"}, Case{0.00001, "1e-05"},
                        Case{-2.5, "-2.5"}, Case{0, "0"}, Case{0.1, "0.1"}}) {
    EXPECT_EQ(logline::floatText(c.value), c.text) << c.value;
  }
}

class LoggaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogClock([] { return std::chrono::system_clock::from_time_t(1'700'000'000); });
  }
  void TearDown() override { setLogClock(nullptr); }
  // Built before SetUp and destroyed after TearDown, so the sink is in place for the whole test
  // body.
  LoggaCapture capture_;
};

TEST_F(LoggaTest, JsonLineCarriesContextCallerPidAndLevel) {
  LogContext ctx;
  ctx.values["JobID"] = "J-1";
  // The expected caller line is counted from here, so the Logga call must stay on the very next
  // line; a comment or blank line between them breaks the test.
  const int line = __LINE__ + 1;
  Logga(ctx, "", "download", {"warn"});
  const std::vector<std::string> writes = capture_.writes();
  ASSERT_EQ(writes.size(), 1u);
  ASSERT_TRUE(writes[0].ends_with("}\n"));
  // ordered_json keeps the order of the text. Plain json sorts its keys, and since the expected
  // order is also the sorted one, it would hide a wrong order.
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(writes[0]);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"JobID", "caller", "level", "msg", "pid", "time"}));
  EXPECT_EQ(j["JobID"], "J-1");
  EXPECT_TRUE(j["caller"].get<std::string>().ends_with("logga_test.cpp:" + std::to_string(line)));
  EXPECT_EQ(j["level"], "warning");
  EXPECT_EQ(j["msg"], "download");
  EXPECT_GT(j["pid"].get<long long>(), 0);
}

TEST_F(LoggaTest, UnknownFirstLevelWritesNothing) {
  Logga({}, "", "x", {"debug"});
  EXPECT_TRUE(capture_.writes().empty());
}

TEST_F(LoggaTest, PlainModePrintsTheBareMessage) {
  // With "false" the level is not checked and nothing is escaped: "nonsense" still prints, and the
  // angle brackets stay as they are.
  Logga({}, "false", "plain <text>", {"nonsense"});
  EXPECT_EQ(capture_.writes(), (std::vector<std::string>{"plain <text>\n"}));
}

TEST_F(LoggaTest, IntegersAndFloatsArePrintedFirstAndLeaveTheMessageEmpty) {
  Logga({}, "", 42);
  Logga({}, "false", 2.5);
  const std::vector<std::string> w = capture_.writes();
  // A number makes two writes: the number without a line end, then the normal line with an empty
  // message. In plain mode that second write is just the line end.
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[0], "Integer: 42");
  EXPECT_EQ(nlohmann::json::parse(w[1])["msg"], "");
  EXPECT_EQ(w[2], "Float64: 2.5");
  EXPECT_EQ(w[3], "\n");
}

TEST_F(LoggaTest, OtherValuesBecomeTabIndentedJson) {
  // The inner braces stay an array because their first element is not a string. The stray byte FF
  // comes out as U+FFFD, the bytes EF BF BD.
  Logga({}, "false", nlohmann::json{{"a", 1}, {"b", {true, "x\xFF"}}});
  EXPECT_EQ(capture_.writes(),
            (std::vector<std::string>{"{\n\t\"a\": 1,\n\t\"b\": [\n\t\ttrue,\n\t\t\"x\xEF\xBF\xBD\"\n\t]\n}\n"}));
}

TEST_F(LoggaTest, ConcurrentCallsWriteWholeLines) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i) Logga({}, "", std::string(100, 'x'));
    });
  for (std::thread& t : threads) t.join();
  const std::vector<std::string> w = capture_.writes();
  // 8 threads times 200 calls. A line split over several writes would raise the count, and a mixed
  // one would fail to parse.
  ASSERT_EQ(w.size(), 1600u);
  for (const std::string& line : w) ASSERT_EQ(nlohmann::json::parse(line)["msg"].get<std::string>().size(), 100u);
}

}  // namespace
}  // namespace vorla
