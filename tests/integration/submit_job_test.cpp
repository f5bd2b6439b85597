// The job submission against loopback HTTPS servers standing in for the
// platform's job endpoint and the chat service: every reply outcome, its
// console output, its exit status and what the servers received.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "console/io.h"
#include "console/process_exit.h"
#include "jobs/submit_job.h"
#include "support/env_override.h"
#include "support/https_test_server.h"
#include "support/signed_in_session.h"
#include "util/strings.h"

using namespace vorla;
using vorla::test::HttpsTestServer;
using vorla::test::RecordedRequest;

namespace {

// Runs jobs::submitJobTo once for each Outcome row and compares everything visible from outside.
// The test starts a job server and a chat server that reply as the row says, then hands their
// addresses to the program, the chat one through the environment. Console text and exit status are
// caught around the call; expectOutput, expectJobRequest and expectChatRequest then judge the text
// and the recorded requests. Refusals and transport errors must end with status 0 just like a
// queued job.
const char* const kBody = R"({"pipeCode":"DEP","microservice":"msX"})";
const char* const kNotice = "DEP MS msX (a b ) mario.rossi@vorla.it STARTED";
const char* const kBotToken = "4242:AbC_d-e";
// kNotice in form encoding: a blank becomes +, ( becomes %28, ) becomes %29 and @ becomes %40.
const char* const kChatQuery = "chat_id=-100123&text=DEP+MS+msX+%28a+b+%29+mario.rossi%40vorla.it+STARTED";
const char* const kQueued = R"({"error":"No Error message"})";
const char* const kLoaded =
    "\nThe job has been loaded successfully\n\nYou will receive a message shortly\n\n\n";

// Rows fill the members by position, so a new member belongs at the end with a default, or the
// existing rows shift.
struct Outcome {
  const char* name;
  int status;              // reply of the job endpoint
  std::string body;
  std::string expected;    // console output; {TRANSPORT} stands for one line
  bool canary = false;
  int chatStatus = 200;    // reply of the chat service
  std::string chatBody = R"({"ok":true,"result":{"message_id":7,"text":"sent"}})";
  std::string botToken = kBotToken;
  // When false, the program gets an unused loopback address; the server still runs and must record
  // no request.
  bool apiReachable = true;
  bool chatReachable = true;
};

// gtest finds this by argument lookup, so it has to stay in Outcome's namespace; failures then
// show the row's name instead of its raw bytes.
void PrintTo(const Outcome& c, std::ostream* os) { *os << c.name; }

// Compares output with an expectation in which a placeholder stands for a line
// whose exact words belong to the parser or the transport.
void expectOutput(const std::string& expected, const std::string& actual, const Outcome& c) {
  const struct { const char* marker; const char* begins; } lines[] = {
      {"{TRANSPORT}", "Couldn't connect to server"}};
  // The marker splits the comparison. In "\nTelegram error\n{TRANSPORT}\n" it sits at 16: the
  // first 16 characters must match exactly, the line starting there needs only the right
  // beginning, and from its line end on the output must equal what follows the marker. Without a
  // marker the whole text is compared.
  for (const auto& line : lines) {
    const size_t at = expected.find(line.marker);
    if (at == std::string::npos) continue;
    const std::string after = expected.substr(at + std::strlen(line.marker));
    ASSERT_EQ(actual.substr(0, at), expected.substr(0, at)) << c.name;
    const size_t end = actual.find('\n', at);
    ASSERT_NE(end, std::string::npos) << c.name;
    EXPECT_EQ(actual.compare(at, std::strlen(line.begins), line.begins), 0) << c.name << ": " << actual;
    // The chat address holds the bot token in its path, so a transport message that quoted the
    // address would give it away.
    EXPECT_EQ(actual.find(c.botToken), std::string::npos) << c.name;
    EXPECT_EQ(actual.substr(end), after) << c.name;
    return;
  }
  EXPECT_EQ(actual, expected) << c.name;
}

void expectJobRequest(const RecordedRequest& r, const Outcome& c) {
  EXPECT_EQ(r.method, "POST") << c.name;
  EXPECT_EQ(r.target, "/api/v4/devops/setJob") << c.name;
  EXPECT_EQ(r.body, kBody) << c.name;
  const std::pair<const char*, const char*> headers[] = {{"Content-Type", "application/json"},
                                                         {"User", "mario.rossi@vorla.it"},
                                                         {"Authorization", "Bearer sess-token"}};
  for (const auto& [name, value] : headers) {
    // A missing header comes back as a null pointer, so this must stop before the dereference.
    ASSERT_NE(r.header(name), nullptr) << c.name << " " << name;
    EXPECT_EQ(*r.header(name), value) << c.name;
  }
  if (c.canary) {
    ASSERT_NE(r.header("Canary-Mode"), nullptr) << c.name;
    EXPECT_EQ(*r.header("Canary-Mode"), "on");
  } else {
    EXPECT_FALSE(r.hasHeaderIgnoringCase("Canary-Mode")) << c.name;
  }
}

void expectChatRequest(const RecordedRequest& r, const Outcome& c) {
  EXPECT_EQ(r.method, "POST") << c.name;
  EXPECT_EQ(r.path, "/bot" + c.botToken + "/sendMessage") << c.name;
  // chat_id first, then text, each percent-encoded (hex digits in either case).
  EXPECT_EQ(vorla::util::lowerAscii(r.target), vorla::util::lowerAscii(r.path + "?" + kChatQuery)) << c.name;
  ASSERT_NE(r.header("Content-Type"), nullptr) << c.name;
  EXPECT_EQ(*r.header("Content-Type"), "application/json");
  EXPECT_TRUE(r.body.empty()) << c.name;
  // The session's bearer token belongs to the job endpoint and must not reach the chat service.
  EXPECT_FALSE(r.hasHeaderIgnoringCase("Authorization")) << c.name;
}

LoginRes session(const std::string& botToken) {
  LoginRes s = vorla::test::signedInSession({.stage = "", .email = "mario.rossi@vorla.it", .tenants = {}});
  s.TelegramKey = botToken;
  s.TelegramID = "-100123";
  return s;
}

}  // namespace

// gtest builds a new fixture for each row, so rows do not share a folder or a certificate. Within
// a row one certificate serves both servers, so one bundle file is enough for the client to accept
// them.
class SubmitJobTest : public ::testing::TestWithParam<Outcome> {
 protected:
  vorla::test::TempDir dir_;
  vorla::test::EnvOverride env_;
  vorla::test::SelfSignedCertificate cert_;
};

TEST_P(SubmitJobTest, ReportsTheOutcomeAndEndsWithZero) {
  const Outcome& c = GetParam();
  HttpsTestServer api(cert_), chat(cert_);
  api.post("/api/v4/devops/setJob", [&](const httplib::Request&, httplib::Response& res) {
    res.status = c.status;
    res.set_content(c.body, "application/json");
  });
  chat.post(R"(/bot[^/]*/sendMessage)", [&](const httplib::Request&, httplib::Response& res) {
    res.status = c.chatStatus;
    res.set_content(c.chatBody, "application/json");
  });
  api.start();
  chat.start();
  env_.homeIn(dir_.path());
  env_.set("VORLA_CA_BUNDLE", dir_.write("ca.pem", cert_.pem()).string());
  env_.set("VORLA_TELEGRAM_API", c.chatReachable ? chat.baseUrl() : test::unusedLoopbackUrl());
  const std::string apiBase = c.apiReachable ? api.baseUrl() : test::unusedLoopbackUrl();

  std::ostringstream out, err;
  // Stays -1 if submitJobTo returns without throwing ProcessExit, which then fails the check for
  // 0.
  int status = -1;
  {
    io::Redirect redirect(out, err, std::make_unique<io::ScriptedKeys>(""));
    try {
      jobs::submitJobTo({apiBase, c.canary}, kBody, session(c.botToken), kNotice);
    } catch (const ProcessExit& e) {
      status = e.status;
    }
  }
  EXPECT_EQ(status, 0) << c.name;
  expectOutput(c.expected, out.str(), c);
  EXPECT_EQ(err.str(), "") << c.name;

  const auto jobRequests = api.requests();
  ASSERT_EQ(jobRequests.size(), c.apiReachable ? 1u : 0u) << c.name;
  if (c.apiReachable) expectJobRequest(jobRequests[0], c);

  // The prefix includes the closing quote of the message: "No Error message " with a trailing
  // blank does not match, while a body with further members after the message does.
  const bool queued = c.apiReachable && c.status == 200 && c.body.rfind(R"({"error":"No Error message")", 0) == 0;
  // A token other than the default is refused before anything is sent, so the chat service sees
  // nothing; a chat error reply still counts as one request.
  const bool chatSent = queued && c.chatReachable && c.botToken == kBotToken;
  const auto chatRequests = chat.requests();
  ASSERT_EQ(chatRequests.size(), chatSent ? 1u : 0u) << c.name;
  if (chatSent) expectChatRequest(chatRequests[0], c);
}

const std::string kJobReplyNotJson = "the setJob reply could not be read: it is not JSON\n";

const char* const kRefused = "\n\nError !!\n{reason}\nThe job has NOT been loaded\n\n\n";

std::string refused(const std::string& reason) {
  std::string text = kRefused;
  // 8 is the length of {reason}; an empty reason leaves an empty line in its place.
  return text.replace(text.find("{reason}"), 8, reason);
}

// An unreadable reply is reported first and then handled as a refusal with an empty reason. The
// number 1e999 exceeds a double: it is ignored in a member nobody reads, while in message_id it is
// reported and the job still counts as loaded. Row names become part of the test names, so they
// must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SubmitJobTest,
    ::testing::Values(
        Outcome{"Queued", 200, kQueued, kLoaded},
        Outcome{"QueuedInCanary", 200, kQueued, kLoaded, true},
        Outcome{"Unauthorized", 401, "", "Unauthorized\n", true},
        Outcome{"ServerError", 500, "boom\nmore", "Error 500\nboom\nmore\n"},
        Outcome{"CreatedIsNotOk", 201, kQueued, std::string("Error 201\n") + kQueued + "\n"},
        Outcome{"GarbageBody", 200, "<html>oops", kJobReplyNotJson + refused("")},
        Outcome{"EmptyBody", 200, "", kJobReplyNotJson + refused("")},
        Outcome{"ErrorNotText", 200, R"({"error":5})",
                "the setJob reply member \"error\" is not a text\n" + refused("")},
        Outcome{"AMemberNobodyNeedsBeyondADouble", 200, R"({"error":"No Error message","id":1e999})", kLoaded},
        Outcome{"TrailingBlankRefuses", 200, R"({"error":"No Error message "})",
                refused("No Error message ")},
        Outcome{"LowerCaseRefuses", 200, R"({"error":"no error message"})",
                refused("no error message")},
        Outcome{"Refused", 200, R"({"error":"Microservice locked"})", refused("Microservice locked")},
        Outcome{"ChatRefuses", 200, kQueued, "\nTelegram error\nchat not found\n", false, 400,
                R"({"ok":false,"result":{"text":"chat not found"}})"},
        Outcome{"ChatNotFoundWithoutText", 200, kQueued, "\nTelegram error\n\n", false, 404,
                R"({"ok":false,"error_code":404,"description":"Not Found"})"},
        Outcome{"ChatGarbage", 200, kQueued,
                "the sendMessage reply could not be read: it is not JSON\n\nTelegram error\n\n", false, 200, "nope"},
        Outcome{"ChatReplyWithANumberBeyondADouble", 200, kQueued,
                "the sendMessage reply member \"message_id\" is not an integer\n" + std::string(kLoaded), false, 200,
                R"({"ok":true,"result":{"message_id":1e999,"text":"sent"}})"},
        Outcome{"BotTokenThatLeavesThePath", 200, kQueued,
                "\nTelegram error\nthe bot token holds characters not allowed in a URL path\n",
                false, 200, "", "42:a/../x?y"},
        Outcome{"ChatUnreachable", 200, kQueued, "\nTelegram error\n{TRANSPORT}\n", false, 200, "",
                kBotToken, true, false},
        Outcome{"ApiUnreachable", 200, kQueued, "{TRANSPORT}\n", true, 200, "", kBotToken, false}),
    [](const auto& param) { return std::string(param.param.name); });
