// `vorlasdk up` and the developer argument form in a pseudo-terminal: the tool
// downloaded from the simulated site and verified, the warm-up, the tool left
// running, Ctrl-C during the warm-up, and a working copy refreshed from its
// origin.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/e2e_home.h"
#include "support/process_events.h"
#include "support/pty_process.h"
#include "support/sim_process.h"
#include "support/skip_or_fail.h"

namespace vorla {
namespace {

using test::PtyProcess;
namespace fs = std::filesystem;
using nlohmann::json;

#if defined(VORLA_SIM_BINARY) && defined(VORLA_FAKE_TOOL)
// Fixture for runs against the simulator with a downloadable tool. SetUp writes the component
// folder and data.json, start() launches a command on them, logIn() answers its questions, and
// records() reads back what each fake tool process wrote to tool.jsonl. All starts within one test
// share the same home and the same record file, so a later start sees what an earlier one left
// behind.
class WorkstationUpE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tries out a new user and network namespace by running `true` in it; a non-zero status means
    // the system refuses one.
    if (std::system("unshare -rn true 2>/dev/null") != 0) VORLA_SKIP_OR_FAIL() << "no network namespaces here";
    work_ = e2e_.work();
    home_ = e2e_.home();
    component_ = home_ / "vorlasdk" / "mssettings" / "dksettingsapi";
    fs::create_directories(component_ / "src");
    std::ofstream(component_ / "okteto.yml") << "dev:\n";
    json data = test::SimProcess::sampleData();
    data["identity"] = {{"clientSecret", "sim-client-secret"}, {"users", {{"mario.rossi@vorla.test", "try-me"}}},
                        {"idToken", "eyJ.id.sig"}, {"accessToken", "ya29.access"}};
    // The downloaded tool hands over to the fake one, which records what it was given.
    data["toolSite"] = {{"body", "#!/bin/sh\nexec '" VORLA_FAKE_TOOL "' \"$@\"\n"}};
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // start. Tests that need another behaviour of the tool site read this file, change it and
    // write it again before they call start().
    std::ofstream(work_ / "data.json") << data.dump();
  }
  void TearDown() override {
    // A tool may outlive its command on purpose, so it is ended here by its recorded pid. SIGKILL
    // is used because the fake tool can be told to ignore SIGINT.
    for (const auto& r : records()) ::kill(r["pid"].get<pid_t>(), SIGKILL);
  }

  // A Ctrl-C reaches every process of the terminal: the shell only ignores
  // it so that it can still stop the simulator. hold: the terminal stays open
  // (the tool keeps running) until the test has looked and calls release().
  // columns: the terminal's width (0 leaves it).
  std::unique_ptr<PtyProcess> start(const std::vector<std::string>& args, const fs::path& dir,
                                    std::vector<std::string> env = {}, bool hold = false, size_t columns = 0) {
    // Everything before the "--" is for the launcher; what follows it is the command line of the
    // program under test.
    std::vector<std::string> options = {"--data", (work_ / "data.json").string(), "--https", "--trap", "INT",
                                        "--cd", dir.string(), "--announce-end"};
    if (hold) options.push_back("--hold");
    if (columns) options.insert(options.end(), {"--cols", std::to_string(columns)});
    options.push_back("--");
    options.insert(options.end(), args.begin(), args.end());
    const std::string state = (home_ / ".okteto" / "dev-keepup" / "mariorossivorlatest-okteto").string();
    // Added after the test's own variables. Each service address points to the loopback interface,
    // where the simulator listens, so the login and the download stay inside the test.
    env.insert(env.end(),
               {"FAKE_TOOL_RECORD=" + (work_ / "tool.jsonl").string(), "FAKE_TOOL_STATE_DIR=" + state,
                "VORLA_TOOL_DOWNLOAD_URL=http://127.0.0.1", "VORLA_IDP_URL=https://127.0.0.1",
                "VORLA_STS_URL=https://127.0.0.1", "VORLA_CA_BUNDLE=" + (work_ / "cert.pem").string(),
                "VORLA_IDP_CLIENT_SECRET=sim-client-secret", "VORLA_DEV_CLUSTER_URL=https://127.0.0.1:6443",
                "VORLA_DEV_CLUSTER_CA=Q0EtUEVN"});
    return e2e_.launch(options, env);
  }
  // The login dialogue every workstation command opens with.
  static void logIn(PtyProcess& program) {
    const std::pair<const char*, const char*> dialogue[] = {
        {"Login: ", "mario.rossi@vorla.test\r"}, {"Password: ", "try-me\r"}, {"Choose a Tenant", "\r"}};
    // Each answer is written only once its question is on the screen. A failed ASSERT leaves just
    // this function, and the caller carries on with its next line.
    for (const auto& [question, answer] : dialogue) {
      ASSERT_TRUE(program.waitFor(question)) << "no [" << question << "] in:\n" << program.output();
      program.write(answer);
    }
  }
  // Reads the whole file anew on each call. A file that does not exist yet gives an empty list;
  // each line must be a complete JSON document, as json::parse throws otherwise.
  std::vector<json> records() const {
    std::vector<json> out;
    std::ifstream in(work_ / "tool.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
  }
  // The tool's records once there are `count` (or after 10 s, what there is).
  std::vector<json> recordsOf(size_t count) const {
    // The result of the wait is dropped, so callers check the size of the list themselves before
    // they index it.
    test::waitForChangeIn(work_, [&] { return records().size() >= count; });
    return records();
  }
  // Gone, or a zombie about to be reaped by the system, within 2 s.
  static bool processEnded(pid_t pid) { return test::waitForEnd(pid, std::chrono::seconds(2)); }
  // Signal 0 sends nothing and only asks whether the pid exists. A zombie still answers to it,
  // hence the second check, which makes a true result take the full 2 s.
  static bool processRunning(pid_t pid) { return ::kill(pid, 0) == 0 && !processEnded(pid); }

  test::E2EHome e2e_;
  fs::path work_, home_, component_;
};

TEST_F(WorkstationUpE2E, FirstUpDownloadsTheToolWarmsUpAndLeavesItRunningThenTheSecondStartsAtOnce) {
  // Held open so that the tool left running can be examined before the terminal closes.
  auto first = start({"up"}, component_, {"FAKE_TOOL_CONFIG_DELAY_MS=100"}, true);
  ASSERT_TRUE(first->waitFor("KubeSync missing, downloading...")) << first->output();
  ASSERT_TRUE(first->waitFor("Checking Vpn")) << first->output();
  logIn(*first);
  ASSERT_TRUE(first->waitFor("[program ended: 0]", std::chrono::milliseconds(10000))) << first->output();
  EXPECT_NE(first->output().find(" ++ Warmup"), std::string::npos) << first->output();
  EXPECT_NE(first->output().find("config.xml found! Kill in progress..."), std::string::npos) << first->output();
  // The program may end before the tool has written its record, so this waits for both: the
  // warm-up first, then the real start.
  const auto started = recordsOf(2);
  ASSERT_EQ(started.size(), 2u) << first->output();
  EXPECT_EQ(started[0]["args"][0], "up");
  EXPECT_EQ(started[1]["cwd"], component_.string());
  EXPECT_EQ(started[1]["kubeconfig"], (home_ / ".vorlasdk" / "kubeconfig.yaml").string());
  for (const auto& r : started) EXPECT_EQ(r["ownSettings"], json::array()) << "the client secret stays with the program";
  EXPECT_TRUE(processEnded(started[0]["pid"].get<pid_t>())) << "the warm-up is killed";
  EXPECT_TRUE(processRunning(started[1]["pid"].get<pid_t>())) << "the tool outlives the command";
  // Only after the pids have been checked, since closing the terminal could itself end the tool.
  EXPECT_TRUE(e2e_.release());
  EXPECT_EQ(first->waitExit(), 0);

  // The same home as the first run, so the downloaded tool is already in its bin folder.
  auto second = start({"up"}, component_);
  logIn(*second);
  EXPECT_EQ(second->waitExit(), 0) << second->output();
  EXPECT_EQ(second->output().find("downloading"), std::string::npos) << "the tool is in place";
  EXPECT_EQ(second->output().find("Warmup"), std::string::npos) << second->output();
  // Two records from the first command and one from this one.
  EXPECT_EQ(recordsOf(3).size(), 3u);
}

TEST_F(WorkstationUpE2E, CtrlCDuringTheWarmUpLeavesNoWarmUpProcess) {
  // The Ctrl-C reaches the tool as well. With SIGINT ignored there, the warm-up can end only if
  // the program ends it.
  auto program = start({"up"}, component_, {"FAKE_TOOL_IGNORE_SIGINT=1"}, true);
  logIn(*program);
  // Shows that the warm-up is under way, so the Ctrl-C falls in the middle of it.
  ASSERT_TRUE(program->waitFor("attempt 1/20")) << program->output();
  const auto started = recordsOf(1);
  ASSERT_EQ(started.size(), 1u);
  program->write("\x03");
  // Looked at while the terminal is still open: its closing would end the warm-up anyway.
  ASSERT_TRUE(program->waitFor("[program ended: ")) << program->output();
  EXPECT_EQ(program->output().find(" + Up"), std::string::npos) << program->output();
  EXPECT_TRUE(processEnded(started[0]["pid"].get<pid_t>())) << "the warm-up outlived the program";
  EXPECT_TRUE(e2e_.release());
  program->waitExit();
  EXPECT_EQ(records().size(), 1u) << "no real start after Ctrl-C";
}

TEST_F(WorkstationUpE2E, CtrlCDuringTheToolDownloadLeavesNothingInBin) {
  json data = json::parse(std::ifstream(work_ / "data.json"));
  // Makes the site stall, which keeps the download unfinished until the Ctrl-C.
  data["toolSite"]["fault"] = "stall";
  std::ofstream(work_ / "data.json") << data.dump();
  auto program = start({"up"}, component_);
  ASSERT_TRUE(program->waitFor("KubeSync missing, downloading...")) << program->output();
  const fs::path bin = home_ / ".vorlasdk" / "bin";
  // Counts the names that begin with "okteto", so a finished tool and a partial file with a suffix
  // both count. With the error code, a folder that does not exist counts as 0 instead of throwing.
  const auto partialFiles = [&bin] {
    size_t count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(bin, ec))
      count += entry.path().filename().string().rfind("okteto", 0) == 0;
    return count;
  };
  // The folder is made before the line above; the partial file follows.
  test::waitForChangeIn(bin, [&] { return partialFiles() > 0; });

  // Without this, the count of 0 at the end could pass because no file had ever been there.
  ASSERT_EQ(partialFiles(), 1u) << "the download has begun";
  program->write("\x03");
  // The files are counted only after the program has ended, when its clean-up is over.
  ASSERT_TRUE(program->waitFor("[program ended: 0]")) << program->output();
  EXPECT_NE(program->output().find("The program is killed by the user"), std::string::npos) << program->output();
  EXPECT_EQ(partialFiles(), 0u) << "the partial download is removed";
  program->waitExit();
}

TEST_F(WorkstationUpE2E, TheToolDownloadShowsItsProgressOnOneLineThatIsErasedWhenDone) {
  json data = json::parse(std::ifstream(work_ / "data.json"));
  // Sent in slow pieces, so there is time to draw the progress between them.
  data["toolSite"]["pieces"] = 4;
  data["toolSite"]["pieceDelayMs"] = 150;
  std::ofstream(work_ / "data.json") << data.dump();
  const size_t size = data["toolSite"]["body"].get<std::string>().size();
  auto program = start({"up"}, component_, {"FAKE_TOOL_CONFIG_DELAY_MS=100"});
  ASSERT_TRUE(program->waitFor("KubeSync downloaded successfully: ")) << program->output();
  logIn(*program);
  EXPECT_EQ(program->waitExit(), 0) << program->output();
  const std::string& out = program->output();
  // Only `from` needs a check: the wait above has already seen the text that `to` looks for.
  const size_t from = out.find("Architecture: x86_64\r\n"), to = out.find("KubeSync downloaded successfully: ");
  ASSERT_NE(from, std::string::npos) << out;
  const std::string shown = out.substr(from, to - from);
  // Redrawn in place as the pieces arrive, the whole file last, then erased.
  const std::string whole = std::to_string(size) + " B of " + std::to_string(size) + " B, ";
  EXPECT_NE(shown.find(" B of " + std::to_string(size) + " B"), std::string::npos) << shown;
  // A carriage return and "erase line" come before the frame. For a body of 81 bytes the last
  // frame begins "81 B of 81 B, ".
  EXPECT_NE(shown.find("\r\x1b[2K" + whole), std::string::npos) << shown;
  EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
  // The erase sequence is 5 bytes long and must be the last thing before the success message, so
  // nothing of the progress line stays on the screen.
  EXPECT_EQ(shown.substr(shown.size() - 5), "\r\x1b[2K") << shown;
}

// However narrow the terminal, every frame of the line leaves its last column
// free, so none wraps and each erase clears it whole; below the shortest form
// (bytes of a total: "40 B of 81 B") nothing is drawn at all.
struct Width {
  // A terminal width, and whether any progress frame is expected at that width.
  size_t columns;
  bool drawn;
};
// GoogleTest finds this by argument-dependent lookup and prints "12 columns" in a failure instead
// of the raw bytes of the struct.
void PrintTo(const Width& w, std::ostream* os) { *os << w.columns << " columns"; }

// A class of its own because GoogleTest does not allow TEST_F and TEST_P in one suite; the tests
// of the base fixture are not repeated for each width.
class ToolDownloadWidthE2E : public WorkstationUpE2E, public ::testing::WithParamInterface<Width> {};

TEST_P(ToolDownloadWidthE2E, TheProgressLineNeverWraps) {
  const Width& width = GetParam();
  json data = json::parse(std::ifstream(work_ / "data.json"));
  data["toolSite"]["pieces"] = 4;
  data["toolSite"]["pieceDelayMs"] = 150;
  std::ofstream(work_ / "data.json") << data.dump();
  auto program = start({"up"}, component_, {"FAKE_TOOL_CONFIG_DELAY_MS=100"}, false, width.columns);
  ASSERT_TRUE(program->waitFor("KubeSync downloaded successfully: ")) << program->output();
  logIn(*program);
  EXPECT_EQ(program->waitExit(), 0) << program->output();
  const std::string& out = program->output();
  const std::string before = "Architecture: x86_64\r\n";
  const size_t from = out.find(before), to = out.find("KubeSync downloaded successfully: ");
  ASSERT_NE(from, std::string::npos) << out;
  std::string shown = out.substr(from + before.size(), to - from - before.size());
  // These codes take up no column but would count in frame.size(), so they are cut out first.
  for (const std::string cursor : {"\x1b[?25l", "\x1b[?25h"})  // the spinner hides and shows the cursor
    for (size_t at = shown.find(cursor); at != std::string::npos; at = shown.find(cursor)) shown.erase(at, cursor.size());
  const std::string erase = "\r\x1b[2K";
  size_t frames = 0;
  // A frame is the text from one erase to the next, or to the end. "40 B of 81 B" between two
  // erases gives one frame of 12 bytes and then an empty one.
  for (size_t at = shown.find(erase); at != std::string::npos; at = shown.find(erase, at + 1)) {
    const size_t next = shown.find(erase, at + 1);
    const size_t start = at + erase.size();
    const std::string frame = shown.substr(start, next == std::string::npos ? std::string::npos : next - start);
    if (frame.rfind("Waiting: ", 0) == 0) continue;  // the spinner's frame, not the transfer's
    // Strictly less, to keep the last column free: at 20 columns a frame has at most 19 bytes, and
    // at 1 column only an empty frame passes.
    EXPECT_LT(frame.size(), width.columns) << testing::PrintToString(frame);
    // An empty frame is just the erase itself and does not count as drawn.
    if (!frame.empty()) ++frames;
  }
  // Checked both ways: a wide terminal must show the line and a narrow one must not.
  EXPECT_EQ(frames > 0, width.drawn) << testing::PrintToString(shown);
  if (!width.drawn) {
    // Also catches a byte count written without an erase before it, which the loop would miss.
    EXPECT_EQ(shown.find(" B"), std::string::npos) << testing::PrintToString(shown);
  }
}

// "40 B of 81 B" has 12 characters, so with the last column free it does not fit in 12 columns but
// does in 20.
INSTANTIATE_TEST_SUITE_P(Widths, ToolDownloadWidthE2E,
                         ::testing::Values(Width{1, false}, Width{12, false}, Width{20, true}, Width{40, true}),
                         [](const testing::TestParamInfo<Width>& w) {
                           // Test names may hold only letters and digits here, which gives names
                           // such as "Columns12".
                           return "Columns" + std::to_string(w.param.columns);
                         });

TEST_F(WorkstationUpE2E, DeveloperArgumentFormRefreshesAnExistingWorkingCopy) {
  // The component's working copy on the issue branch, cloned from a local
  // origin whose sprint branch moves on.
  const fs::path origin = work_ / "origin.git", src = home_ / "vorlasdk" / "Settings" / "settings-api" / "src";
  // Git refuses to commit without a name and an email; the HOME set for each git command below
  // makes it read this file.
  std::ofstream(home_ / ".gitconfig") << "[user]\n\tname = Mario Rossi\n\temail = mario.rossi@vorla.test\n";
  const std::string git = "HOME='" + home_.string() + "' git";
  // The sprint branch gets README "one" and is pushed, and the issue branch starts from there. A
  // second clone then pushes "two", which leaves the working copy one commit behind its origin.
  const std::string setup =
      git + " init -q --bare '" + origin.string() + "' && " + git + " clone -q '" + origin.string() + "' '" +
      src.string() + "' && cd '" + src.string() + "' && " + git + " checkout -q -b KEEPUP-2025-S10 && echo one > README && " +
      git + " add README && " + git + " commit -qm one && " + git + " push -q origin KEEPUP-2025-S10 && " + git +
      " checkout -q -b KEEPUP-101-mariorossivorlatest-Cache-settings-per-tenant && cd '" + work_.string() + "' && " + git + " clone -q -b KEEPUP-2025-S10 '" +
      origin.string() + "' other && cd other && echo two > README && " + git + " commit -qam two && " + git +
      " push -q origin KEEPUP-2025-S10";
  // The parentheses make the redirection cover the whole chain, and the && links make the status 0
  // only if every step succeeded.
  ASSERT_EQ(std::system(("(" + setup + ") >/dev/null 2>&1").c_str()), 0);
  // Never added to git, so the refresh has to bring the branch up to date around an uncommitted
  // file.
  std::ofstream(src / "notes.txt") << "local work\n";
  fs::create_directories(home_ / ".ssh");
  std::ofstream(home_ / ".ssh" / "id_ed25519") << "key\n";
  std::ofstream(home_ / ".vorlasdk" / "sshKey.json") << R"({"CORE":"id_ed25519","BETA":"id_ed25519"})";
  fs::create_directories(home_ / ".vorlasdk" / "bin");
  // Puts the tool in place beforehand, so this run needs no download.
  fs::copy_file(VORLA_FAKE_TOOL, home_ / ".vorlasdk" / "bin" / "okteto");

  // The issue is given in lower case although the branch name has it in capitals, and the command
  // starts in the home folder instead of the component's.
  auto program = start({"developer", "-", "continue", "Settings", "settings-api", "keepup-101"}, home_);
  logIn(*program);
  EXPECT_EQ(program->waitExit(), 0) << program->output();
  const std::string out = program->output();
  EXPECT_NE(out.find("Repo directory exists"), std::string::npos) << out;
  EXPECT_NE(out.find("Open folder"), std::string::npos) << out;
  std::ifstream readme(src / "README"), notes(src / "notes.txt");
  std::string line;
  EXPECT_TRUE(std::getline(readme, line) && line == "two") << "the sprint branch is merged in\n" << out;
  EXPECT_TRUE(std::getline(notes, line) && line == "local work") << "local work is put back";
  // The setup does not create this file, so it must come from the run itself.
  EXPECT_TRUE(fs::exists(src.parent_path() / "okteto.yml"));
}
#endif

}  // namespace
}  // namespace vorla
