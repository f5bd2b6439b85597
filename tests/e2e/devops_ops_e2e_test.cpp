// `vorlasdk dl` and `vorlasdk so` in a pseudo-terminal against the platform
// simulator: the log as the terminal shows it with the spinner running, the
// kill request on Ctrl-C and on the termination signal (with servers that end
// the killed log and servers that keep it), the log into a pipe whose reader
// leaves, and the blocks of the sprint job.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/e2e_home.h"
#include "support/file_text.h"
#include "support/process_events.h"
#include "support/skip_or_fail.h"
#include "support/terminal_text.h"

namespace vorla {
namespace {

using nlohmann::json;
using test::PtyProcess;
namespace fs = std::filesystem;

#ifdef VORLA_SIM_BINARY
// The shell ignores the signals so that Ctrl-C reaches the program alone and
// the shell still stops the simulator (in a session of its own, out of
// Ctrl-C's reach); the program runs under the pid it writes.
const std::vector<std::string> kLaunch = {"--record", "--sim-session", "--trap", "INT TERM"};

// The program with the sample user's token, its answers from $WORK/answers
// (output into a pipe is not flushed before a question, so nobody could wait
// for one) and its standard output piped into a reader that hands it on to
// the terminal; the run ends with the program's status.
std::vector<std::string> pipedLaunch(const fs::path& work) {
  std::vector<std::string> args = kLaunch;
  args.insert(args.end(), {"--stdin", (work / "answers").string(), "--reader"});
  return args;
}

// What the terminal shows, spinner frames and carriage returns removed.
std::string shown(const std::string& out) { return test::withoutSpinnerFrames(out, true); }

std::string withoutEchoedInterrupts(std::string text) {
  for (size_t at = text.find("^C"); at != std::string::npos; at = text.find("^C", at)) text.erase(at, 2);
  return text;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class DevopsOpsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::networkNamespaces()) VORLA_SKIP_OR_FAIL() << "no network namespaces here";
  }

  // Starts the command with the sample data changed by `changes` and logs in.
  void start(const std::string& command, const json& changes) {
    launch(changes, kLaunch, {command});
    for (const auto& [question, keys] : test::sampleLogin()) answer(question, keys);
  }

  // The launch script with `options`, the program with `args`.
  void launch(const json& changes, std::vector<std::string> options, const std::vector<std::string>& args) {
    std::ifstream sample(VORLA_SOURCE_DIR "/sim/sample-data.json");
    json data = json::parse(sample);
    data.update(changes);
    std::ofstream(e2e_.work() / "data.json") << data.dump();
    options.insert(options.end(), {"--data", (e2e_.work() / "data.json").string(), "--"});
    options.insert(options.end(), args.begin(), args.end());
    program_ = e2e_.launch(options);
  }

  // Waits for the n-th appearance of the question, then types the answer.
  void answer(const std::string& question, const std::string& keys, size_t nth = 1) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (count(program_->output(), question) < nth && std::chrono::steady_clock::now() < until)
      program_->waitFor("\x01never", std::chrono::milliseconds(100));
    ASSERT_GE(count(program_->output(), question), nth) << "no [" << question << "] in:\n" << program_->output();
    program_->write(keys);
  }

  // dl up to its confirmation: the first cluster, environment and
  // microservice, the docker settings-api.
  void followSettingsApi() {
    answer("Choose a cluster", "\r");
    answer("Choose an Environment", "\r");
    answer("Choose a Microservice", "\r");
    answer("Choose a docker", "\x1b[B\r");
    answer("Choose a docker", "\r", 2);
    answer("To stop the log stream, press [ctrl]+c", "y\r");
  }

  pid_t programPid() const { return pidIn("pid"); }

  pid_t pidIn(const std::string& file) const {
    pid_t pid = 0;
    std::ifstream(e2e_.work() / file) >> pid;
    return pid;
  }

  // The log stream's requests ("grpc") or server events ("event") the simulator recorded.
  std::vector<json> recorded(const std::string& kind) const {
    std::vector<json> found;
    for (auto& entry : e2e_.recorded())
      if (entry.value("kind", "") == kind && entry.value("method", "") == "/pb.qzToolStreamService/PodLog")
        found.push_back(std::move(entry));
    return found;
  }

  // Whether the simulator has recorded the kill request (read as text: the
  // record may end in a line still being written).
  bool killRecorded() const {
    return test::readText(e2e_.work() / "record.jsonl").find(R"("request":{"kill":"kill"})") != std::string::npos;
  }

  test::E2EHome e2e_;
  std::unique_ptr<PtyProcess> program_;  // declared after e2e_: ends before its directory goes
};

TEST_F(DevopsOpsE2E, PacedLogWithTheSpinnerRunning) {
  start("dl", {{"podLog", {"alpha ", "beta\n", "gamma"}}, {"podLogPaceMs", 400}});
  followSettingsApi();
  ASSERT_TRUE(program_->waitFor("Stream ended.")) << program_->output();
  EXPECT_EQ(program_->waitExit(), 0);
  const std::string out = program_->output();
  const std::string confirmed = "press [ctrl]+c [y/N]: y\r\n";
  ASSERT_NE(out.find(confirmed), std::string::npos) << out;
  const std::string log = out.substr(out.find(confirmed) + confirmed.size());
  EXPECT_EQ(shown(log), "alpha beta\ngamma\nStream ended.\n");
  EXPECT_GE(count(log, "Waiting: "), 2u) << "the spinner ran between the pieces";
  // No frame inside a line: the open lines went out untouched.
  EXPECT_NE(log.find("alpha beta"), std::string::npos) << log;
  EXPECT_EQ(log.find("Waiting: ", log.find("gamma")), std::string::npos) << log;
}

// The program's peak resident memory in kB, from /proc while it runs; 0 when unknown.
long peakMemoryKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// A log line of 100 MB without a line feed, into a file: each piece is written
// as it comes, every byte in place, and the program's memory stays under
// 32 MB; the log is held open so that the program is measured while it runs.
TEST_F(DevopsOpsE2E, AHundredMegabyteLineIsWrittenInPieces) {
  constexpr long long kBytes = 100LL << 20;
  const fs::path out = e2e_.work() / "out";
  std::ofstream(e2e_.work() / "answers") << "\r\r\r\r\x1b[B\r\ry\r";
  std::vector<std::string> options = kLaunch;
  options.insert(options.end(), {"--stdin", (e2e_.work() / "answers").string(), "--out", out.string()});
  launch({{"podLogBulk", {{"lineBytes", kBytes + 1}, {"pieceBytes", 65536}, {"totalBytes", kBytes}}},
          {"podLogHold", true}},
         options, {"dl", "-t", "tok-mario-0001"});
  const auto logWritten = [&] {
    std::error_code ec;
    const auto size = fs::file_size(out, ec);
    return !ec && size >= static_cast<std::uintmax_t>(kBytes);
  };
  ASSERT_TRUE(test::waitForChangeIn(e2e_.work(), logWritten, std::chrono::seconds(120)))
      << program_->output() << test::readText(e2e_.work() / "sim.out");
  const long peak = peakMemoryKb(programPid());
  ASSERT_GT(peak, 0);
#ifndef VORLA_SANITIZE
  EXPECT_LT(peak, 32 * 1024) << "kB at the program's peak";
#endif
  ASSERT_EQ(::kill(programPid(), SIGINT), 0);
  EXPECT_EQ(program_->waitExit(), 1) << program_->output();

  std::ifstream file(out, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t line = text.find("0000000001 ");
  ASSERT_NE(line, std::string::npos) << text.substr(0, 2000);
  const size_t xs = text.find_first_not_of('x', line + 11);
  EXPECT_EQ(static_cast<long long>(xs - line), kBytes) << "the line whole, byte for byte";
  EXPECT_EQ(text.find("0000000002 "), std::string::npos);
  EXPECT_NE(text.find("Deployment Log is killed by the user", xs), std::string::npos) << text.substr(xs);
}

struct KillCase {
  const char* name;
  bool killEnds;  // whether the server ends the log stream on a kill
  bool sigterm;   // the termination signal instead of Ctrl-C
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class DevopsOpsKill : public DevopsOpsE2E, public ::testing::WithParamInterface<KillCase> {};

TEST_P(DevopsOpsKill, SendsTheKillOnASecondStream) {
  const KillCase& c = GetParam();
  start("dl", {{"podLog", {"one\n", "partial"}}, {"podLogHold", true}, {"podLogKillEnds", c.killEnds}});
  followSettingsApi();
  // The log stream is open and held: the interrupt watcher, started with the
  // command, has long been in place.
  ASSERT_TRUE(program_->waitFor("partial")) << program_->output();
  if (c.sigterm) ::kill(programPid(), SIGTERM);
  else program_->write("\x03");
  ASSERT_TRUE(program_->waitFor("Deployment Log is killed by the user")) << program_->output();
  EXPECT_EQ(program_->waitExit(), 1);
  // The terminal echoes the Ctrl-C as "^C".
  const std::string out = withoutEchoedInterrupts(shown(program_->output()));
  EXPECT_NE(out.find("one\npartial\n\nDeployment Log is killed by the user\n\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Stream ended."), std::string::npos);
  EXPECT_EQ(out.find("The program is killed by the user"), std::string::npos);

  const auto requests = recorded("grpc");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["stream"], 1);
  EXPECT_EQ(requests[0]["request"]["docker"], "settings-api");
  EXPECT_EQ(requests[1]["stream"], 2);
  EXPECT_EQ(requests[1]["request"], (json{{"kill", "kill"}}));
  // The kill stream was half-closed; the log stream never was.
  const auto events = recorded("event");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["stream"], 2);
  EXPECT_EQ(events[0]["event"], "half-closed");
}

INSTANTIATE_TEST_SUITE_P(Variants, DevopsOpsKill,
                         ::testing::Values(KillCase{"CtrlCServerEndsTheLog", true, false},
                                           KillCase{"CtrlCServerKeepsTheLog", false, false},
                                           KillCase{"TerminationSignal", true, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// A server slow to close the kill stream: the wait for it is capped and the
// kill is not reported as done, and a second Ctrl-C does not wait at all.
TEST_F(DevopsOpsE2E, TheKillWaitsForTheServerAtMostAboutTwoSeconds) {
  for (const bool secondCtrlC : {false, true}) {
    start("dl", {{"podLog", {"one\n"}}, {"podLogHold", true}, {"podLogKillCloseMs", 8000}});
    followSettingsApi();
    ASSERT_TRUE(program_->waitFor("one")) << program_->output();
    const auto signalled = std::chrono::steady_clock::now();
    program_->write("\x03");
    if (secondCtrlC) {
      // The second comes while the program waits for the kill stream to close.
      ASSERT_TRUE(test::waitForChangeIn(e2e_.work(), [&] { return killRecorded(); })) << program_->output();
      program_->write("\x03");
    }
    EXPECT_EQ(program_->waitExit(), 1);
    const auto took = std::chrono::steady_clock::now() - signalled;
    const std::string out = program_->output();
    EXPECT_EQ(out.find("Deployment Log is killed by the user"), std::string::npos) << out;
    const bool unconfirmed = out.find("The kill of the Deployment Log could not be confirmed by the server") !=
                             std::string::npos;
    if (secondCtrlC) {
      EXPECT_LT(took, std::chrono::milliseconds(1500));
      EXPECT_FALSE(unconfirmed);
    } else {
      EXPECT_GE(took, std::chrono::milliseconds(1900));
      EXPECT_LT(took, std::chrono::milliseconds(4000));
      EXPECT_TRUE(unconfirmed) << out;
    }
    EXPECT_EQ(recorded("event").size(), 1u) << "the kill reached the server";
    program_.reset();
    fs::remove(e2e_.work() / "record.jsonl");
  }
}

struct PipeCase {
  const char* command;
  std::string answers;  // typed ahead
  json changes;         // a long log, paced
  std::string shown;    // a piece of it that came through the reader
};

void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.command; }

// Lines of the sprint job that each print at once as a block of their own.
json sprintSteps(int count) {
  json lines = json::array();
  for (int n = 1; n <= count; ++n) lines.push_back("_##START##_ step " + std::to_string(n) + "_##STOP##_");
  return lines;
}

class DevopsOpsPipe : public DevopsOpsE2E, public ::testing::WithParamInterface<PipeCase> {};

// `vorlasdk dl | reader` and `vorlasdk so | reader`: once the reader has gone,
// the next write of the log ends the program quietly, as SIGPIPE ends a filter.
TEST_P(DevopsOpsPipe, AReaderThatLeftEndsTheProgram) {
  const PipeCase& c = GetParam();
  std::ofstream(e2e_.work() / "answers") << c.answers;
  launch(c.changes, pipedLaunch(e2e_.work()), {c.command, "-t", "tok-mario-0001"});
  ASSERT_TRUE(program_->waitFor(c.shown)) << program_->output();
  const size_t seen = program_->output().size();
  ASSERT_EQ(::kill(pidIn("reader"), SIGKILL), 0);
  const auto readerGone = std::chrono::steady_clock::now();
  ASSERT_TRUE(test::waitForEnd(programPid(), std::chrono::seconds(20))) << "the log goes on into the closed pipe";
  EXPECT_LT(std::chrono::steady_clock::now() - readerGone, std::chrono::seconds(1));
  EXPECT_EQ(program_->waitExit(), 128 + SIGPIPE);
  const std::string after = program_->output().substr(seen);
  for (const char* text : {"rpc error", "Error", "error", "Stream ended", "All tasks completed", "killed"})
    EXPECT_EQ(after.find(text), std::string::npos) << after;
  // The closed pipe is no interrupt: no kill request went out.
  for (const auto& request : recorded("grpc")) EXPECT_FALSE(request["request"].contains("kill")) << request;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DevopsOpsPipe,
    ::testing::Values(
        // Tenant, cluster, environment, microservice, the docker settings-api, stop, proceed.
        PipeCase{"dl", "\r\r\r\r\x1b[B\r\ry\r",
                 {{"podLogBulk", {{"lineBytes", 40}, {"pieceBytes", 40}, {"totalBytes", 0}}}, {"podLogPaceMs", 20}},
                 "0000000003 "},
        // Tenant, proceed; the job's log would last 8 s.
        PipeCase{"so", "\ry\r", {{"sprintOps", sprintSteps(400)}, {"sprintOpsPaceMs", 20}}, " step 3\r\n"}),
    [](const auto& param) { return std::string(param.param.command); });

TEST_F(DevopsOpsE2E, ASignalWhileAChooserWaitsEndsAsBefore) {
  start("dl", json::object());
  answer("Choose a cluster", "");
  // The chooser waits for a key once it has put the terminal in raw mode.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((program_->terminalSettings().c_lflag & ICANON) && std::chrono::steady_clock::now() < until)
    program_->waitFor("\x01never", std::chrono::milliseconds(10));
  ASSERT_FALSE(program_->terminalSettings().c_lflag & ICANON) << program_->output();
  ::kill(programPid(), SIGINT);
  ASSERT_TRUE(program_->waitFor("The program is killed by the user")) << program_->output();
  EXPECT_EQ(program_->waitExit(), 0);
  EXPECT_TRUE(recorded("grpc").empty());
}

TEST_F(DevopsOpsE2E, SprintJobWithPacedLines) {
  start("so", {{"sprintOps", {"cloning", "_##START##_ creating branch", "branch S11 created", "_##STOP##_",
                              "_##ENDJOB##_"}},
               {"sprintOpsPaceMs", 250}});
  answer("Are you sure to proceed", "y\r");
  ASSERT_TRUE(program_->waitFor("All tasks completed.")) << program_->output();
  EXPECT_EQ(program_->waitExit(), 0);
  const std::string out = shown(program_->output());
  const std::string stars(82, '*'), empty = "*" + std::string(80, ' ') + "*\n";
  const std::string expected = "[y/N]: y\n +  creating branch\nbranch S11 created\n\n\n\n" + stars + "\n" + empty +
                               "*" + std::string(25, ' ') + "The job has finished" + std::string(35, ' ') +
                               "*\n" + empty + stars + "\n\n\n\nAll tasks completed.\n";
  ASSERT_NE(out.find("[y/N]: y\n"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.find("[y/N]: y\n")), expected);
}
#endif

}  // namespace
}  // namespace vorla
