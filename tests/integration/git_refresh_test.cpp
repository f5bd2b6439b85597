// Refreshing a working copy against a file:// origin: stash, fetch, merge,
// re-apply; a conflict, a hostile branch name, an old stash entry and a folder
// that cannot be used.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>

#include "console/colors.h"
#include "scm/git_refresh.h"
#include "support/console_capture.h"
#include "support/file_text.h"
#include "support/ssh_server.h"
#include "support/temp_home.h"

using namespace vorla;
namespace fs = std::filesystem;
using test::readText;

namespace {

// Gives each test a bare origin and two clones of it: upstream pushes new commits, work is the
// copy being refreshed. The remote is a local path, so no server or key is needed.
class GitRefresh : public ::testing::Test {
 protected:
  void SetUp() override {
    console::initColors();
    // Commits need an author and a committer, and so does git stash, which stores its entries as
    // commits. The variables must be set before the first shell command below.
    for (const char* v : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"}) home_.env().set(v, "Tester");
    for (const char* v : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"}) home_.env().set(v, "t@example.org");
    const std::string h = home_.path().string();
    // origin with main; "upstream" is another clone that moves origin on.
    test::runShell("cd " + test::quoted(h) +
                   " && git init -q --bare -b main origin.git && git clone -q origin.git upstream && cd upstream"
                   " && echo base > README && echo keep > NOTES && git add . && git commit -qm base && git push -q origin main"
                   " && cd .. && git clone -q origin.git work");
    work_ = home_.path() / "work";
  }
  // Leaves work one commit behind origin until it fetches. Only README changes, so an edit to
  // NOTES never collides with it. The text must differ from the current README, or git commit
  // finds nothing to commit and fails; printf adds no newline, so callers pass their own.
  void moveOrigin(const std::string& readme) {
    test::runShell("cd " + test::quoted((home_.path() / "upstream").string()) + " && printf %s " +
                   test::quoted(readme) + " > README && git commit -qam up && git push -q origin main");
  }
  // git stash list prints one line per entry, so the newlines are the count and an empty list
  // gives 0.
  int stashCount() {
    FILE* list = ::popen(("git -C " + test::quoted(work_.string()) + " stash list").c_str(), "r");
    int lines = 0;
    for (int c; (c = std::fgetc(list)) != EOF;) lines += c == '\n';
    ::pclose(list);
    return lines;
  }
  test::TempHome home_;
  fs::path work_;
};

TEST_F(GitRefresh, CleanMergeKeepsLocalChangesAndTheProgramsFolder) {
  const fs::path cwd = fs::current_path();
  moveOrigin("from origin\n");
  // NOTES is untouched by origin, so the stash re-applies without a conflict. work has no commit
  // of its own, so the merge is a fast-forward, which prints "Updating".
  std::ofstream(work_ / "NOTES") << "local edit\n";
  std::ofstream(work_ / "untracked.txt") << "new\n";
  auto run = test::capture([&] {
    GitStash(work_.string());
    GitFetch(work_.string(), "");
    GitMerge(work_.string(), "main");
    GitStashApply(work_.string());
  });
  EXPECT_FALSE(run.exitStatus.has_value()) << run.out;
  // rfind with position 0 tests only the start of the text, so the stash message must come first.
  EXPECT_EQ(run.out.rfind(" + Saved working directory and index state WIP on main", 0), 0u) << run.out;
  EXPECT_NE(run.out.find(" + Updating "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("KO"), std::string::npos) << run.out;
  EXPECT_EQ(readText(work_ / "README"), "from origin\n");
  EXPECT_EQ(readText(work_ / "NOTES"), "local edit\n");
  EXPECT_EQ(readText(work_ / "untracked.txt"), "new\n");
  EXPECT_EQ(fs::current_path(), cwd);
}

TEST_F(GitRefresh, AConflictEndsWithKoAndStatusZeroLeavingTheStash) {
  moveOrigin("from origin\n");
  // Both sides now change the same README line, base to "mine" here and to "from origin" there, so
  // the merge must conflict. The NOTES edit below is separate and waits in the stash.
  test::runShell("cd " + test::quoted(work_.string()) + " && echo mine > README && git commit -qam mine");
  std::ofstream(work_ / "NOTES") << "local edit\n";
  auto run = test::capture([&] {
    GitStash(work_.string());
    GitFetch(work_.string(), "");
    GitMerge(work_.string(), "main");
    GitStashApply(work_.string());
  });
  // The failed merge ends the run, so GitStashApply is not reached. The program's status is 0
  // although git's own status, printed in the text, is 1.
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.out.find("CONFLICT (content): Merge conflict in README"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("exit status 1\n" + console::taskError() + "\n"), std::string::npos) << run.out;
  EXPECT_EQ(stashCount(), 1);
  EXPECT_EQ(readText(work_ / "NOTES"), "keep\n") << "the stash stays unapplied";
  FILE* tip = ::popen(("git -C " + test::quoted(work_.string()) + " rev-parse refs/stash").c_str(), "r");
  // fgets keeps the newline after the id, so the expected ending below covers the last line break
  // too. A 40-digit id with its newline fits in 64 bytes.
  char sha[64] = {};
  ASSERT_NE(std::fgets(sha, sizeof sha, tip), nullptr);
  ::pclose(tip);
  EXPECT_TRUE(run.out.ends_with("Your local changes stay in the stash of " + work_.string() +
                                "; once the merge is settled (or after git merge --abort) bring them back with: "
                                "git stash apply " + sha)) << run.out;
}

TEST_F(GitRefresh, TheBranchNameIsOneArgumentNeverAShellCommand) {
  const fs::path cwd = fs::current_path();
  // In a shell the semicolon would end the git command and ${IFS} would turn into a space, running
  // "touch pwned" in either folder checked below. The output must hold the name unexpanded.
  auto run = test::capture([&] { GitMerge(work_.string(), "x;touch${IFS}pwned"); });
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.out.find("x;touch${IFS}pwned"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(work_ / "pwned"));
  EXPECT_FALSE(fs::exists(cwd / "pwned"));
}

TEST_F(GitRefresh, AnOlderStashEntryIsNeverApplied) {
  std::ofstream(work_ / "NOTES") << "old conflict leftovers\n";
  // This leaves work clean with one entry in the stash. GitStash then has nothing to save, and
  // GitStashApply must not take the older entry for its own: NOTES stays "keep" and the count
  // stays 1.
  test::runShell("cd " + test::quoted(work_.string()) + " && git stash -q");
  auto run = test::capture([&] {
    GitStash(work_.string());
    GitStashApply(work_.string());
  });
  EXPECT_EQ(run.out, " + No local changes to save\n + nothing stashed to apply\n");
  EXPECT_EQ(readText(work_ / "NOTES"), "keep\n");
  EXPECT_EQ(stashCount(), 1);
}

TEST_F(GitRefresh, AnUnusableFolderFailsTheStepWithoutRunningGitElsewhere) {
  const std::string missing = (home_.path() / "gone").string();
  std::ofstream(work_ / "NOTES") << "local edit\n";
  const fs::path cwd = fs::current_path();
  ASSERT_EQ(::chdir(work_.c_str()), 0);  // a stash here would show that git ran in the wrong folder
  auto run = test::capture([&] {
    GitStash(missing);
    GitFetch(missing, "");
    GitMerge(missing, "main");
  });
  // The working folder belongs to the whole process, so it is put back before the expectations and
  // before the temporary home goes away.
  fs::current_path(cwd);
  EXPECT_EQ(run.exitStatus, 0);
  const std::string failure = "cannot use the folder " + missing + ": No such file or directory\n" +
                              console::taskError() + "\n";
  // Three copies of the text show that the stash and the fetch returned after failing; the exit
  // status 0 comes from the merge, the last step.
  EXPECT_EQ(run.out, failure + failure + failure);
  EXPECT_EQ(readText(work_ / "NOTES"), "local edit\n");
  EXPECT_EQ(stashCount(), 0);
}

}  // namespace
