/*
 * Runs one job command in-process and checks every trace it leaves. runJobScenario sets up the
 * simulated platform and then the console with its scripted keys, calls the command with
 * jobSession(), and compares exit status, console text and recorded requests. The parsed body goes
 * back to the caller for further checks.
 */
#include "support/job_scenario.h"

#include <gtest/gtest.h>

#include "support/console_capture.h"
#include "support/signed_in_session.h"

namespace vorla::test {

// pick(2) gives two Down-arrow sequences and a carriage return; pick(0) is Enter alone, which
// takes the first row.
std::string pick(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "\x1b[B";
  return keys + "\r";
}

LoginRes jobSession() {
  LoginRes s = signedInSession({.team = "KEEPUP",
                                .group = "G-KEEPUP",
                                .login = "mario.rossi@vorla.it",
                                .email = "mario.rossi@vorla.it",
                                .tenants = {{"T01", "1", "First tenant"}}});
  s.CurrentSprintBranchMs.CurrentBranch = "KEEPUP-sprint-12";
  // The notice check in runJobScenario expects this chat id, so the two must change together.
  s.TelegramKey = "4242:AbC";
  s.TelegramID = "-100123";
  s.CoreApiVersion = "v2";
  s.AtlassianHost = "https://issues.example";
  s.TypeGit = "bitbucket";
  s.UrlGit = "https://git.example";
  return s;
}

void expectInOrder(const std::string& text, const std::vector<std::string>& parts,
                   const std::string& name) {
  size_t at = 0;
  for (const auto& part : parts) {
    const size_t found = text.find(part, at);
    ASSERT_NE(found, std::string::npos) << name << ": missing or out of order: [" << part << "] in\n"
                                        << text;
    // The next search starts behind this match, so a text listed twice must also be shown twice.
    at = found + part.size();
  }
}

nlohmann::json runJobScenario(const JobScenario& s, const nlohmann::json& data,
                              const std::function<void(LoginRes)>& command) {
  JobPlatform platform(data, s.faults, "int");
  ConsoleCapture console(s.keys);
  const auto status = exitStatusOf([&] { command(jobSession()); });
  const std::string out = stripAnsi(console.out());

  EXPECT_EQ(status, std::optional<int>(s.exitStatus)) << s.name << "\n" << out << console.err();
  expectInOrder(out, s.shown, s.name);
  for (const auto& text : s.notShown)
    EXPECT_EQ(out.find(text), std::string::npos) << s.name << " shows [" << text << "]";
  // The session token must not appear on the console, whatever the outcome of the scenario.
  EXPECT_EQ(out.find("sess-token"), std::string::npos) << s.name;
  if (s.check) s.check(platform);

  const auto jobs = platform.rest("/api/v4/devops/setJob");
  EXPECT_EQ(jobs.size(), s.notice.empty() ? 0u : 1u) << s.name;
  // Also guards jobs[0] below, since a failed EXPECT does not end the function.
  if (s.notice.empty() || jobs.size() != 1) return nullptr;
  const auto body = nlohmann::json::parse(jobs[0]["body"].get<std::string>());
  // A missing member is compared as null, so it fails the expectation by name instead of throwing.
  for (const auto& [key, value] : s.members.items())
    EXPECT_EQ(body.value(key, nlohmann::json()), value) << s.name << " member " << key;
  for (const auto& key : s.absent) EXPECT_FALSE(body.contains(key)) << s.name << " has " << key;
  EXPECT_EQ(JobPlatform::header(jobs[0], "Authorization"), "Bearer sess-token") << s.name;

  const auto chat = platform.chat();
  EXPECT_EQ(chat.size(), 1u) << s.name;
  if (chat.size() == 1) {
    // The whole query is compared, so an additional parameter fails too.
    EXPECT_EQ(chat[0]["query"], (nlohmann::json{{"chat_id", "-100123"}, {"text", s.notice}}))
        << s.name;
  }
  EXPECT_NE(out.find("The job has been loaded successfully"), std::string::npos) << s.name;
  return body;
}

}  // namespace vorla::test
