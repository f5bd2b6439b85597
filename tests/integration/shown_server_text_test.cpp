// Server texts on their way to the terminal through the program's printing
// paths: a text with control sequences and a session secret comes out with
// the controls replaced and the secret masked, whichever path shows it.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "choosers/lookup_failure.h"
#include "console/log.h"
#include "console/prompt.h"
#include "util/sanitize.h"
#include "console/select_list.h"
#include "jobs/qa_build.h"
#include "jobs/submit_job.h"
#include "support/console_capture.h"
#include "support/env_override.h"
#include "support/https_test_server.h"
#include "support/signed_in_session.h"

using namespace vorla;

namespace {

const std::string kSecret = "sess-secret-42";
// Sets the window title, puts text on the clipboard, clears the screen, and
// carries a carriage return and a UTF-8 encoded C1 control.
const std::string kHostile = "bad\x1b]0;title\x07 " + kSecret + " \x1b]52;c;ZWNobw==\x1b\\\x1b[2J\r\xc2\x9b";
const std::string kTamed = "bad?]0;title? *** ?]52;c;ZWNobw==?\\?[2J??";

// The job endpoint answers the job with the text as its error.
void jobReplyError(const std::string& text) {
  test::SelfSignedCertificate cert;
  test::TempDir dir;
  test::EnvOverride env;
  env.set("VORLA_CA_BUNDLE", dir.write("ca.pem", cert.pem()).string());
  test::HttpsTestServer api(cert);
  api.post("/api/v4/devops/setJob", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(nlohmann::json{{"error", text}}.dump(), "application/json");
  });
  api.start();
  const LoginRes session =
      test::signedInSession({.token = kSecret, .stage = "", .email = "mario.rossi@vorla.it", .tenants = {}});
  jobs::submitJobTo({api.baseUrl(), false}, "{}", session, "notice");
}

TEST(ShownServerText, EveryPrintingPathTamesTheText) {
  struct Row {
    const char* path;
    std::function<void(const std::string&)> show;
    std::string keys;
    bool terminal = false;  // drawn as on a terminal (the list shows its rows only then)
  };
  const Row rows[] = {
      {"log line", [](const std::string& t) { console::logLine("error streaming RPC: " + t); }, ""},
      {"question", [](const std::string& t) { console::promptText("Promote " + t + "?"); }, "\r"},
      {"nothing-to-choose text", [](const std::string& t) { choosers::endOnMissing("There are no tags for " + t); }, ""},
      {"build details table",
       [](const std::string& t) {
         jobs::DeployDetail row;
         row.Docker = t;
         row.Tag = "v1";
         io::out() << jobs::buildDetailsTable({row});
       },
       ""},
      {"list row, details and chosen line",
       [](const std::string& t) {
         console::selectFromList({"Choose", {{t, t, t, {{"Nome:", t}}}}, 5, false, "Micro", "Chosen:"});
       },
       "\r", true},
      {"job reply error", jobReplyError, ""},
  };
  util::maskInShownText(kSecret);
  for (const Row& row : rows) {
    test::ConsoleCapture console(row.keys, row.terminal);
    (void)test::exitStatusOf([&] { row.show(kHostile); });
    const std::string all = console.out() + console.err();
    EXPECT_NE(all.find(kTamed), std::string::npos) << row.path << ": " << testing::PrintToString(all);
    EXPECT_EQ(all.find(kSecret), std::string::npos) << row.path;
    for (const std::string raw : {"\x1b]", "\x07", "\x1b[2J", "\xc2\x9b"})
      EXPECT_EQ(all.find(raw), std::string::npos) << row.path << ": " << testing::PrintToString(all);
  }
  util::forgetMaskedSecrets();
}

}  // namespace
