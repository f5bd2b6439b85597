// Child processes on Windows: the command line is quoted so that the C
// runtime of the child splits it back into the very arguments given, and the
// environment block carries the added variables over the program's own, names
// compared without case. (The block is sorted as CreateProcessW expects; wine
// rebuilds a child's environment, so the order the child sees is not checked.)
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <sstream>
#include <vector>

#include "platform/child_process.h"
#include "platform/executable_path.h"
#include "platform/wide_text_win32.h"
#include "support/env_override.h"

namespace vorla {
namespace {

// Runs a small helper program beside the test binary through platform::runChild and compares what
// it prints with what the ChildSpec asked for. The helper echoes its arguments and, on request,
// its environment, a flood of text or a grandchild, so quoting, inheritance, output capture and
// killing are seen from the child's side. linesOf cuts the captured text into entries to compare.
// Variables set through EnvOverride must be in place before runChild, since the child inherits
// them. The last test starts no process and checks the PATH lookup alone.
std::string echoChild() { return platform::executableDir() + "\\" + VORLA_ECHO_CHILD; }

// The child's stdout is in text mode, where the C runtime writes "\n" as "\r\n", so one trailing
// '\r' is dropped from each line. A final newline adds no empty last entry, and empty text gives
// no lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(ChildProcessWindows, EveryArgumentReachesTheChildAsGiven) {
  // An empty argument vanishes unless it is quoted. A backslash at the end matters only with
  // blanks: the closing quote then follows it and would be read as escaped unless the backslash is
  // doubled.
  const std::vector<std::string> arguments = {
      "plain",
      "",
      "two words",
      "tab\there",
      "say \"hi\"",
      "C:\\path with blanks\\",
      "C:\\no\\blanks\\",
      "\\\\server\\share",
      "back\\\\\"slashes\\\\",
      "\"",
      "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC",
      "%PATH% & | < > ^",
  };
  platform::ChildSpec spec;
  spec.argv = {echoChild()};
  spec.argv.insert(spec.argv.end(), arguments.begin(), arguments.end());
  const auto result = platform::runChild(spec);
  ASSERT_TRUE(result.started) << result.error;
  // The child returns its argc, which counts the program name too: 12 arguments give 13. One split
  // in two or lost would change the number.
  EXPECT_EQ(result.exitCode, static_cast<int>(arguments.size()) + 1);
  std::vector<std::string> expected;
  // The brackets make an empty argument visible as "[]" and show blanks at either end.
  for (const auto& a : arguments) expected.push_back("[" + a + "]");
  EXPECT_EQ(linesOf(result.output), expected);
}

TEST(ChildProcessWindows, AddedVariablesReplaceThoseOfAnyCase) {
  test::EnvOverride env;
  env.set("vorla_child_case", "old");
  env.set("CHILD_TEST_KEPT", "kept");  // the program's own VORLA_ settings stay behind
  platform::ChildSpec spec;
  spec.argv = {echoChild(), "--env"};
  spec.envAdd = {{"VORLA_CHILD_CASE", "new"}, {"VORLA_CHILD_ADDED", "a b;c=d"}};
  const auto result = platform::runChild(spec);
  ASSERT_TRUE(result.started) << result.error;
  auto lines = linesOf(result.output);
  ASSERT_FALSE(lines.empty());
  lines.erase(lines.begin());  // the argument
  // Counts whole lines instead of searching for one, so a variable handed over twice fails as
  // well.
  auto has = [&](const std::string& entry) { return std::count(lines.begin(), lines.end(), entry); };
  EXPECT_EQ(has("VORLA_CHILD_CASE=new"), 1);
  EXPECT_EQ(has("vorla_child_case=old"), 0);
  EXPECT_EQ(has("VORLA_CHILD_ADDED=a b;c=d"), 1);
  EXPECT_EQ(has("CHILD_TEST_KEPT=kept"), 1);
}

TEST(ChildProcessWindows, VariablesTheCallerWithholdsStayBehindWhateverTheirCase) {
  test::EnvOverride env;
  env.set("child_test_dropped", "inherited");
  env.set("CHILD_TEST_KEPT", "inherited");
  platform::ChildSpec spec;
  spec.argv = {echoChild(), "--env"};
  // The variable is set in lower case but compared here in upper case, so it is dropped only if
  // the name reaches this function in upper case.
  spec.withhold = [](std::string_view name) { return name == "CHILD_TEST_DROPPED"; };
  const auto result = platform::runChild(spec);
  ASSERT_TRUE(result.started) << result.error;
  const auto lines = linesOf(result.output);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "child_test_dropped=inherited"), 0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "CHILD_TEST_KEPT=inherited"), 1);
}

TEST(ChildProcessWindows, HandsOutEveryPieceAndKeepsOnlyTheTail) {
  std::string handed;
  platform::ChildSpec spec;
  spec.argv = {echoChild(), "--flood", std::to_string(3 * platform::kKeptOutput)};
  spec.onOutput = [&](std::string_view piece) { handed.append(piece); };
  const auto result = platform::runChild(spec);
  ASSERT_TRUE(result.started) << result.error;
  // Strictly more than the flood, because the echoed arguments come before the letters and END
  // after them.
  EXPECT_GT(handed.size(), 3 * platform::kKeptOutput);
  EXPECT_EQ(handed.substr(handed.size() - 4), "xEND");
  EXPECT_TRUE(result.outputCut);
  EXPECT_EQ(result.output, handed.substr(handed.size() - platform::kKeptOutput));
}

TEST(ChildProcessWindows, AProgramThatCannotRunNamesItselfAndAFolderThatIsMissingToo) {
  platform::ChildSpec spec;
  spec.argv = {"C:\\no\\such\\program.exe"};
  auto result = platform::runChild(spec);
  EXPECT_FALSE(result.started);
  // rfind with position 0 matches only at the start; the system's own wording after the prefix is
  // left open.
  EXPECT_EQ(result.error.rfind("fork/exec C:\\no\\such\\program.exe: ", 0), 0u) << result.error;

  // The program can run this time, so the folder is the only reason left to fail.
  spec.argv = {echoChild()};
  spec.cwd = "C:\\no\\such\\folder";
  result = platform::runChild(spec);
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.error.rfind("cannot use the folder C:\\no\\such\\folder: ", 0), 0u) << result.error;
}

// The child starts a grandchild, writes its id to a file and sets an event.
TEST(ChildProcessWindows, AKilledChildTakesWhatItStartedAlong) {
  const struct Case {
    const char* what;
    bool wait;
  } cases[] = {{"started without waiting", false}, {"waited for, killed from another thread", true}};
  for (const auto& c : cases) {
    test::TempDir dir;
    const std::string idFile = (dir.path() / "grandchild.txt").string();
    // Process id and suffix keep parallel runs and the two cases from sharing one event.
    const std::string eventName =
        "Local\\vorla-grandchild-" + std::to_string(GetCurrentProcessId()) + (c.wait ? "-waited" : "-left");
    // Created before the child starts, because the child only opens an existing event.
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, platform::widen(eventName).c_str());
    ASSERT_TRUE(ready) << c.what;
    platform::ChildSpec spec;
    spec.argv = {echoChild(), "--grandchild", idFile, eventName};
    spec.wait = c.wait;
    std::promise<int> started;
    spec.onStarted = [&started](int pid) { started.set_value(pid); };
    // With wait set, runChild blocks until the child ends, so it runs on its own thread and the id
    // comes through onStarted. The lambda holds spec by reference, so spec must outlive the run.
    auto run = std::async(std::launch::async, [&spec] { return platform::runChild(spec); });
    const int child = started.get_future().get();
    // The event is set after the id file is closed, so the id can be read once this wait ends.
    ASSERT_EQ(WaitForSingleObject(ready, 60000), WAIT_OBJECT_0) << c.what;
    CloseHandle(ready);
    unsigned long grandchildId = 0;
    std::ifstream(idFile) >> grandchildId;
    const HANDLE grandchild = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, grandchildId);
    ASSERT_TRUE(grandchild) << c.what;
    // Still running before the kill, so its end afterwards can be put down to killChild. The open
    // handle also keeps the process id from being reused.
    EXPECT_EQ(WaitForSingleObject(grandchild, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << c.what;

    EXPECT_EQ(platform::killChild(child), "") << c.what;
    const bool gone = WaitForSingleObject(grandchild, 10000) == WAIT_OBJECT_0;
    EXPECT_TRUE(gone) << c.what << ": the grandchild is gone too";
    // Left alone, the grandchild would sleep for ever after a failed test.
    if (!gone) TerminateProcess(grandchild, 1);
    CloseHandle(grandchild);
    const platform::ChildResult result = run.get();
    ASSERT_TRUE(result.started) << c.what << ": " << result.error;
    if (c.wait) {
      // The child never exits by itself here, so the 1 comes from the kill.
      EXPECT_EQ(result.exitCode, 1) << c.what;
    }
  }
}

TEST(ChildProcessWindows, ExecutablesComeOnlyFromAbsolutePathDirectories) {
  test::EnvOverride env;
  const std::string dir = platform::executableDir();
  env.set("PATH", ".;relative;" + dir);
  const std::string name = VORLA_ECHO_CHILD;
  // Cuts the four characters of the extension, so the first lookup must add it back.
  const std::string stem = name.substr(0, name.size() - 4);
  EXPECT_EQ(platform::findExecutable(stem), dir + "\\" + name);
  EXPECT_EQ(platform::findExecutable(name), dir + "\\" + name);
  EXPECT_EQ(platform::findExecutable("no-such-tool-vorla"), "");
  // Joined to the last PATH directory this would reach the real file, yet a name with a folder
  // part is not looked up there.
  EXPECT_EQ(platform::findExecutable(".\\" + stem), "");
}

}  // namespace
}  // namespace vorla
