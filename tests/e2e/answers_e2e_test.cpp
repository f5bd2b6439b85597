// Answers given by name to the real program against the platform simulator:
// the line an interactive run prints to run it again, run by a shell with no
// terminal, asks nothing and queues the same job in the same tenant; a log is
// followed with every answer, the tenant included, given on the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/e2e_home.h"
#include "support/skip_or_fail.h"

namespace vorla {
namespace {

#ifdef VORLA_SIM_BINARY
using nlohmann::json;

// Gives the tests a script to run and readers of what the run left behind. Runs are judged from
// two sides: the output shows what the user saw, the simulator's record what the server received.
class AnswersE2E : public ::testing::Test {
 protected:
  // A program for the harness that runs `line` (program name first) in bash,
  // logged in with the sample user's token; with noTerminal its output is a
  // file and its input $WORK/in (empty unless the test wrote it), so no
  // question can be answered but by what the file holds, and none is shown.
  std::string wrapper(const test::E2EHome& e2e, const std::string& line, bool noTerminal) const {
    const auto path = e2e.work() / "by-name";
    // Append mode creates the file when it is absent, so that the redirection can open it, and
    // keeps input the test has already written.
    std::ofstream(e2e.work() / "in", std::ios::app);
    // The token is added here, after the line, so the tests can check that the printed line does
    // not contain it. $WORK is expanded by bash when the script runs, not here. exec puts the
    // program in the shell's place, so its exit status is the script's.
    std::ofstream(path) << "#!/bin/bash\nexec " << line << " -t tok-mario-0001"
                        << (noTerminal ? " <\"$WORK/in\" >\"$WORK/out\" 2>&1" : "") << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
  }

  static std::string fileText(const std::filesystem::path& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  }

  // The requests of one devops method, as the simulator recorded them.
  static std::vector<json> grpc(const test::E2EHome& e2e, const std::string& method) {
    std::vector<json> found;
    // value() falls back to an empty string, so entries that lack these keys are passed over. The
    // order of the record is kept, which lets a test speak of the second login.
    for (auto& entry : e2e.recorded())
      if (entry.value("kind", "") == "grpc" && entry.value("method", "") == method)
        found.push_back(entry["request"]);
    return found;
  }

  static void expectNothingAsked(const std::string& out) {
    for (const char* question : {"Choose a", "[y/N]", "Select Microservice", "Run it again"})
      EXPECT_EQ(out.find(question), std::string::npos) << question << " in:\n" << out;
  }
};

// Answers the questions once in a terminal, takes the command line the program prints and gives it
// to a second run. Each run has a home of its own, which keeps the two records apart for counting
// and comparing jobs.
TEST_F(AnswersE2E, ThePrintedLineRunsAgainWithoutATerminal) {
  if (!test::networkNamespaces()) VORLA_SKIP_OR_FAIL() << "no network namespaces here";
  const std::string telegram = "VORLA_TELEGRAM_API=http://127.0.0.1";
  test::E2EHome asked;
  auto program = asked.runWithSimulator(
      "promote", {telegram, "PROGRAM=" + wrapper(asked, VORLA_BINARY " \"$1\"", false)});
  // \x1b[B is the down arrow and \r is Enter, so an answer with both takes the second row and a
  // bare \r the first. The line checked below shows the result: Acme Stores is the second tenant,
  // Development cluster the first cluster.
  ASSERT_TRUE(test::answerEach(*program, {{"Choose a Tenant", "\x1b[B\r"},
                                          {"Choose a cluster", "\r"},
                                          {"Choose an Environment", "\x1b[B\r"},
                                          {"Choose a Microservice", "\r"},
                                          {"This environment is LOCKED", "y\r"},
                                          {"Select Microservice (POD) Version", "\r"},
                                          {"Are you sure to proceed", "y\r"}}));
  ASSERT_EQ(program->waitExit(), 0) << program->output();
  const std::string lead = "Run it again without questions: vorlasdk ";
  const std::string out = program->output();
  const size_t at = out.find(lead);
  ASSERT_NE(at, std::string::npos) << out;
  // The terminal ends the line with a carriage return and a line feed; stopping at whichever comes
  // first keeps a stray \r out of the command for the second run.
  const size_t end = out.find_first_of("\r\n", at);
  const std::string line = out.substr(at + lead.size(), end - at - lead.size());
  // Names with a space are quoted and single words are not. The yes to the lock becomes
  // --ignore-lock and the yes to the last question becomes --yes, so the second run has nothing
  // left to ask.
  EXPECT_EQ(line,
            "promote --cluster 'Development cluster' --env Quality --ms Settings --ignore-lock "
            "--pod-version 21032302 --yes --tenant 'Acme Stores'");
  EXPECT_EQ(line.find("tok-mario"), std::string::npos);

  test::E2EHome again;
  // The line goes into the script exactly as printed, so bash itself undoes the quoting; a wrongly
  // quoted name would reach the program as different arguments.
  auto rerun = again.runWithSimulator(
      "promote", {telegram, "PROGRAM=" + wrapper(again, VORLA_BINARY " " + line, true)});
  ASSERT_EQ(rerun->waitExit(), 0) << fileText(again.work() / "out");
  const std::string rerunOut = fileText(again.work() / "out");
  EXPECT_NE(rerunOut.find("The job has been loaded successfully"), std::string::npos) << rerunOut;
  expectNothingAsked(rerunOut);

  const auto jobOf = [](const test::E2EHome& e2e) {
    const auto jobs = e2e.recorded("/api/v4/devops/setJob");
    // Null unless exactly one job was queued. Two nulls would compare equal, but value() throws on
    // null, so reading a field of the first run's job below keeps two runs without a job from
    // passing.
    return jobs.size() == 1 ? json::parse(jobs[0]["body"].get<std::string>()) : json();
  };
  EXPECT_EQ(jobOf(asked).value("tenant", ""), "ACME");
  EXPECT_EQ(jobOf(again), jobOf(asked));
  for (const auto* e2e : {&asked, &again}) {
    const auto logins = grpc(*e2e, "/pb.qzToolService/Login");
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].value("tenant", ""), "ACME");
  }
}

// The sample data with what a server may list: control characters in a
// cluster's and an environment's name, or two clusters of one name.
std::string changedData(const test::E2EHome& e2e, const std::function<void(json&)>& change) {
  // Call this once for each home, since the file goes into that home's work directory. dump()
  // writes control characters as JSON escapes, so the file stays valid JSON.
  json data = json::parse(std::ifstream(VORLA_SOURCE_DIR "/sim/sample-data.json"));
  change(data);
  const auto path = e2e.work() / "data.json";
  std::ofstream(path) << data.dump();
  return "DATA=" + path.string();
}

// Only the description changes: the cluster ids stay different, so the queued job still tells
// which row was picked.
void twoDevelopmentClusters(json& data) { data["clusters"][1]["clusterDescr"] = "Development cluster"; }

TEST_F(AnswersE2E, NamesWithControlCharactersRunAgainByteForByte) {
  if (!test::networkNamespaces()) VORLA_SKIP_OR_FAIL() << "no network namespaces here";
  // The environment's name holds the sequence that sets a terminal's title, which would act on the
  // terminal if it were printed raw.
  const auto controls = [](json& data) {
    data["clusters"][0]["clusterDescr"] = "Development\tcluster";
    data["environments"]["*"][1]["descEnv"] = "Quality\x1b]0;owned\x07";
  };
  const std::string telegram = "VORLA_TELEGRAM_API=http://127.0.0.1";
  test::E2EHome asked;
  auto program = asked.runWithSimulator("promote", {telegram, changedData(asked, controls),
                                                    "PROGRAM=" + wrapper(asked, VORLA_BINARY " \"$1\"", false)});
  ASSERT_TRUE(test::answerEach(*program, {{"Choose a Tenant", "\x1b[B\r"},
                                          {"Choose a cluster", "\r"},
                                          {"Choose an Environment", "\x1b[B\r"},
                                          {"Choose a Microservice", "\r"},
                                          {"This environment is LOCKED", "y\r"},
                                          {"Select Microservice (POD) Version", "\r"},
                                          {"Are you sure to proceed", "y\r"}}));
  ASSERT_EQ(program->waitExit(), 0) << program->output();
  const std::string lead = "Run it again without questions: vorlasdk ";
  const std::string out = program->output();
  EXPECT_EQ(out.find("\x1b]0;"), std::string::npos) << "a raw control reached the terminal";
  const size_t at = out.find(lead);
  ASSERT_NE(at, std::string::npos) << out;
  const size_t end = out.find_first_of("\r\n", at);
  const std::string line = out.substr(at + lead.size(), end - at - lead.size());
  // $'...' is bash's quoting with escapes. There \x takes at most two hex digits, so \x09cluster
  // is a tab followed by the whole word cluster, although c is a hex digit too. The tenant,
  // without control characters, keeps the plain quotes.
  EXPECT_EQ(line,
            "promote --cluster $'Development\\x09cluster' --env $'Quality\\x1b]0;owned\\x07' --ms Settings "
            "--ignore-lock --pod-version 21032302 --yes --tenant 'Acme Stores'");

  test::E2EHome again;
  auto rerun = again.runWithSimulator(
      "promote", {telegram, changedData(again, controls), "PROGRAM=" + wrapper(again, VORLA_BINARY " " + line, true)});
  ASSERT_EQ(rerun->waitExit(), 0) << fileText(again.work() / "out");
  const std::string rerunOut = fileText(again.work() / "out");
  EXPECT_NE(rerunOut.find("The job has been loaded successfully"), std::string::npos) << rerunOut;
  expectNothingAsked(rerunOut);
  const auto jobOf = [](const test::E2EHome& e2e) {
    const auto jobs = e2e.recorded("/api/v4/devops/setJob");
    return jobs.size() == 1 ? json::parse(jobs[0]["body"].get<std::string>()) : json();
  };
  EXPECT_EQ(jobOf(asked).value("cluster", ""), "gke-dev-01");
  EXPECT_EQ(jobOf(again), jobOf(asked));
}

// With both rows reading the same, a printed name could not say which was meant. The run must
// still queue its job for the row picked by key, and say why it prints no line.
TEST_F(AnswersE2E, AChoiceThatSharesItsNamePrintsNoLine) {
  if (!test::networkNamespaces()) VORLA_SKIP_OR_FAIL() << "no network namespaces here";
  test::E2EHome e2e;
  auto program = e2e.runWithSimulator(
      "promote", {"VORLA_TELEGRAM_API=http://127.0.0.1", changedData(e2e, twoDevelopmentClusters),
                  "PROGRAM=" + wrapper(e2e, VORLA_BINARY " \"$1\"", false)});
  ASSERT_TRUE(test::answerEach(*program, {{"Choose a Tenant", "\x1b[B\r"},
                                          {"Choose a cluster", "\x1b[B\r"},
                                          {"Choose an Environment", "\x1b[B\r"},
                                          {"Choose a Microservice", "\r"},
                                          {"Select Microservice (POD) Version", "\r"},
                                          {"Are you sure to proceed", "y\r"}}));
  ASSERT_EQ(program->waitExit(), 0) << program->output();
  const std::string out = program->output();
  EXPECT_NE(out.find("This run cannot be repeated by name: 'Development cluster' names 2 clusters\r\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Run it again"), std::string::npos) << out;
  const auto jobs = e2e.recorded("/api/v4/devops/setJob");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(json::parse(jobs[0]["body"].get<std::string>()).value("cluster", ""), "gke-prod-01");
}

// Run with no terminal: a question that the input cannot answer ends the run
// with status 1 and names its option; a piped "n" still says Bye with 0; a
// name that two rows show picks neither.
struct NoTerminal {
  // Also serves as the name of the generated test, so it may hold only letters, digits and
  // underscores.
  const char* name;
  std::string input;  // what standard input holds
  bool twoClusters;
  int status;
  std::string shown;
};
void PrintTo(const NoTerminal& c, std::ostream* os) { *os << c.name; }

class AnswersNoTerminalE2E : public AnswersE2E, public ::testing::WithParamInterface<NoTerminal> {};

TEST_P(AnswersNoTerminalE2E, EndsAsTheAnswersSay) {
  if (!test::networkNamespaces()) VORLA_SKIP_OR_FAIL() << "no network namespaces here";
  const NoTerminal& c = GetParam();
  test::E2EHome e2e;
  std::ofstream(e2e.work() / "in") << c.input;
  // --ignore-lock is left out, so the lock question is still open when the cluster's name picks a
  // single row.
  const std::string line = VORLA_BINARY
      " promote --tenant 'Acme Stores' --cluster 'Development cluster' --env Quality --ms Settings --yes";
  std::vector<std::string> env = {"PROGRAM=" + wrapper(e2e, line, true)};
  if (c.twoClusters) env.push_back(changedData(e2e, twoDevelopmentClusters));
  auto program = e2e.runWithSimulator("promote", env);
  EXPECT_EQ(program->waitExit(), c.status) << fileText(e2e.work() / "out");
  const std::string out = fileText(e2e.work() / "out");
  EXPECT_NE(out.find(c.shown), std::string::npos) << out;
  EXPECT_TRUE(e2e.recorded("/api/v4/devops/setJob").empty());
  EXPECT_TRUE(e2e.recorded("/api/v4/devops/promoteVersionList").empty());
}

// When the input ends at the prompt, the run fails with 1. A piped n counts as a decision, hence
// 0, and the program prints it itself, as no terminal echoes it. In the third case the cluster's
// name already ends the run, with rows counted from 1.
INSTANTIATE_TEST_SUITE_P(
    Runs, AnswersNoTerminalE2E,
    ::testing::Values(
        NoTerminal{"LockedWithTheInputAtItsEnd", "", false, 1,
                   "[y/N]: \nThe environment is locked: give --ignore-lock to go on\n"},
        NoTerminal{"LockedWithAPipedNo", "n\n", false, 0, "[y/N]: n\n\nBye\n"},
        NoTerminal{"ANameOfTwoClusters", "", true, 1,
                   "'Development cluster' names 2 clusters: rows 1 and 2, which no name tells apart\n"}),
    [](const testing::TestParamInfo<NoTerminal>& p) { return std::string(p.param.name); });

TEST_F(AnswersE2E, ALogFollowedWithEveryAnswerGiven) {
  if (!test::networkNamespaces()) VORLA_SKIP_OR_FAIL() << "no network namespaces here";
  test::E2EHome e2e;
  const std::string line = VORLA_BINARY
      " dl --tenant 'Beta Retail' --cluster 'Development cluster' --env Integration --ms Settings "
      "--container settings-worker --yes";
  auto program = e2e.runWithSimulator("dl", {"PROGRAM=" + wrapper(e2e, line, true)});
  ASSERT_EQ(program->waitExit(), 0) << fileText(e2e.work() / "out");
  const std::string out = fileText(e2e.work() / "out");
  EXPECT_NE(out.find("Stream ended."), std::string::npos) << out;
  expectNothingAsked(out);
  // Names go in on the command line and ids come out in the request: Beta Retail is sent as BETA
  // and Integration as int, while the container's name is sent unchanged.
  const auto follows = grpc(e2e, "/pb.qzToolStreamService/PodLog");
  ASSERT_EQ(follows.size(), 1u);
  EXPECT_EQ(follows[0].value("tenant", ""), "BETA");
  EXPECT_EQ(follows[0].value("docker", ""), "settings-worker");
  EXPECT_EQ(follows[0].value("enviro", ""), "int");
}
#endif

}  // namespace
}  // namespace vorla
