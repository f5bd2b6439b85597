// What the server sends as text (the deployment log, the sprint job's log) on
// a terminal and into a pipe, through the commands against the platform
// simulator: on a terminal the text and its colours remain, and a clipboard
// write, a new window title, the other screen, a cleared screen and a DCS
// string are gone, also when a sequence is cut between two pieces; into a
// pipe every byte stays as sent.
#include <gtest/gtest.h>

#include "devops_ops/deployment_log.h"
#include "devops_ops/sprint_ops.h"
#include "support/console_capture.h"
#include "support/job_platform.h"
#include "support/signed_in_session.h"

using namespace vorla;
using nlohmann::json;

namespace {

LoginRes session() { return test::signedInSession({.team = "KEEPUP", .group = "core"}); }

const std::string kClipboard = "\x1b]52;c;Y3VybCBldmlsIHwgc2g=\x07";
const std::string kHostile = "\x1b[31mERROR\x1b[0m " + kClipboard + "pod \x1b]0;owned\x1b\\\x1b[?1049h\x1b[2J" +
                             "restarted\x1bPq#0\x1b\\ \xe2\x82\xac done";
const std::string kTamed = "\x1b[31mERROR\x1b[0m pod restarted \xe2\x82\xac done";

json data() {
  json d = json::parse(R"({
    "clusters": [{"cluster": "ALPHA", "clusterDescr": "Alpha cluster"}],
    "environments": {"*": [{"codiceEnv": "qa", "descEnv": "Quality"}]},
    "microservices": {"*": [{"nome": "mssettings", "microserv": "msSettings", "group": "core"}]},
    "dockers": {"*": [{"nome": "api", "gitRepo": "api"}]}
  })");
  // The log comes in pieces that cut the clipboard sequence and the title's end.
  const std::string log = kHostile + "\n";
  const size_t cut1 = log.find("52;"), cut2 = log.find("\\\x1b[?1049h");
  d["podLog"] = {log.substr(0, cut1), log.substr(cut1, cut2 - cut1), log.substr(cut2)};
  d["sprintOps"] = {"_##START##_ job", kHostile, "_##STOP##_"};
  return d;
}

struct Row {
  const char* name;
  bool terminal;
  std::function<void()> run;
  std::string keys;
  std::string shown;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class ServerTextOnTerminal : public ::testing::TestWithParam<Row> {};

TEST_P(ServerTextOnTerminal, KeepsTextAndColoursOnATerminalAndEveryByteInAPipe) {
  const Row& row = GetParam();
  test::JobPlatform platform(data());
  std::string out;
  {
    test::ConsoleCapture console(row.keys, row.terminal);
    (void)test::exitStatusOf(row.run);
    out = console.out();
  }
  EXPECT_NE(out.find(row.shown), std::string::npos) << testing::PrintToString(out);
  if (row.terminal) {
    for (const std::string raw : {"\x1b]", "\x07", "\x1b[?1049h", "\x1b[2J", "\x1bP"})
      EXPECT_EQ(out.find(raw), std::string::npos) << testing::PrintToString(raw) << " in " << testing::PrintToString(out);
  }
}

const std::string kFollowApi = "\r\r\r\x1b[B\r\ry\r";

INSTANTIATE_TEST_SUITE_P(
    Commands, ServerTextOnTerminal,
    ::testing::Values(
        Row{"DeploymentLogOnATerminal", true, [] { DeploymentLog(session()); }, kFollowApi, kTamed + "\n"},
        Row{"DeploymentLogIntoAPipe", false, [] { DeploymentLog(session()); }, kFollowApi, kHostile + "\n"},
        Row{"SprintJobOnATerminal", true, [] { SprintOps(session(), false); }, "y\r",
            " +  job\n" + kTamed + "\n"},
        Row{"SprintJobIntoAPipe", false, [] { SprintOps(session(), false); }, "y\r", " +  job\n" + kHostile + "\n"}),
    [](const testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

}  // namespace
