// The developer command's git work with real components (the loopback sshd,
// the simulator, real working copies) where a user's files are at stake: a
// home that is itself a git repository, folders that are no whole working
// copy, init over work that exists only here, and the key and host rules of
// the refresh's fetch. Every case checks the files on disk afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "console/colors.h"
#include "platform/credential_store.h"
#include "scm/git_clone.h"
#include "scm/local_work.h"
#include "support/console_capture.h"
#include "support/file_text.h"
#include "support/job_platform.h"
#include "support/keyring.h"
#include "support/scm_hosts.h"
#include "support/skip_or_fail.h"
#include "support/ssh_server.h"
#include "util/base64.h"
#include "workstation/developer.h"

using namespace vorla;
namespace fs = std::filesystem;
using nlohmann::json;
using test::quoted;
using test::readText;
using test::runShell;

namespace {

// The issue branch on the test server. The cases compare it with git's own HEAD name and with the
// printed report, so it must match, character for character, the name the developer command works
// out for abc-12.
const std::string kIssueBranch = "ABC-12-annabianchivorlait-Fix-login-page--v2-";

// The output of a shell command line, "" when it fails.
std::string shellOutput(const std::string& command) {
  std::string text;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    // fgetc's result stays an int until it has been compared, since as a char the byte 0xFF could
    // be taken for EOF.
    for (int c; (c = std::fgetc(p)) != EOF;) text += static_cast<char>(c);
    ::pclose(p);
  }
  return text;
}

class WorkingCopySafety : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.available()) VORLA_SKIP_OR_FAIL() << server_.whyUnavailable();
    console::initColors();
    // git refuses to commit without a name and an email. These variables outrank git's
    // configuration, so the commits in the shell lines below work whatever the home configures.
    for (const char* v : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"}) env_.set(v, "Tester");
    for (const char* v : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"}) env_.set(v, "t@example.org");
    fs::create_directories(ssh());
    // Writes work_key and work_key.pub, so it must run after the folder exists and before the next
    // line reads the public half.
    runShell("ssh-keygen -q -t ed25519 -N '' -f " + quoted((ssh() / "work_key").string()));
    server_.authorize(readText(ssh() / "work_key.pub"));
    // The stream is a temporary: it is flushed and closed at the end of the statement, before any
    // ssh process reads the file.
    std::ofstream(ssh() / "known_hosts") << server_.knownHostsLines();
    server_.createRepository("vorla", "settings-api", {"SPRINT-10"});
    server_.createBranch("vorla", "settings-api", "SPRINT-10", kIssueBranch);
    fs::create_directories(home() / ".vorlasdk");
    // The key has a name of its own: only the chosen key can log in.
    std::ofstream(home() / ".vorlasdk" / "sshKey.json") << R"({"CORE":"work_key"})";
    // Base64 text holds no dot, so the two halves can be told apart whatever characters the
    // password has.
    std::ofstream(home() / ".vorlasdk" / "secret") << util::base64Encode("anna.bianchi@vorla.it") << "."
                                                   << util::base64Encode("p@ss w0rd");
    // Starts from the real services and then replaces three of them, so this assignment has to
    // come first or it would undo the replacements.
    services_ = workstation::productionServices();
    services_.keycloakIdToken = [](const std::string&, const std::string&) {
      return util::Result<std::string>::success("id-token");
    };
    services_.gcpAccessToken = [](const std::string&) { return util::Result<std::string>::success("access"); };
    services_.writeKubeconfig = [](const std::string&, const std::string&, const std::string&) { return ""; };
  }

  // HOME is read again on each call, so the paths follow its present value. It must be set, since
  // a path cannot be built from a null pointer.
  static fs::path home() { return std::getenv("HOME"); }
  static fs::path ssh() { return home() / ".ssh"; }
  // The component's folder holds src, the git working copy, and okteto.yml beside it. Init moves
  // this whole folder aside, not just src.
  static fs::path component() { return home() / "vorlasdk" / "mssettings" / "dkapi"; }
  static fs::path src() { return component() / "src"; }

  LoginRes session() const { return test::developerGitSession(platform_.sim()); }
  // Runs one action on the fixed component and issue. Colours are stripped from the output so that
  // the cases can search for whole sentences with paths in them.
  test::Captured run(const std::string& action) {
    auto r = test::capture([&] {
      workstation::runDeveloper(session(), "", {"-", action, "mssettings", "dkapi", "abc-12"}, services_);
    });
    r.out = test::stripAnsi(r.out);
    return r;
  }
  // Standard error is joined in, so a git complaint becomes part of the compared text: an expected
  // empty stash list also shows that git reported no error.
  static std::string git(const fs::path& dir, const std::string& args) {
    return shellOutput("git -C " + quoted(dir.string()) + " " + args + " 2>&1");
  }
  // Entries of a folder, by name.
  static std::vector<std::string> entries(const fs::path& dir) {
    // Sorted because a directory iterator gives no fixed order, while the cases compare whole
    // lists.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::SshServer server_;
  test::JobPlatform platform_{test::developerPlatformData()};
  test::EnvOverride env_;
  test::UnreachableStore store_;
  // Declared after store_, which it is built from: members are destroyed in reverse order, so the
  // store outlives its override.
  platform::CredentialStoreOverride useStore_{store_};
  workstation::WorkstationServices services_;
};

// A dotfiles repository in HOME; src left empty by an earlier run.
TEST_F(WorkingCopySafety, AHomeKeptInGitIsNeverStashedOrMerged) {
  runShell("cd " + quoted(home().string()) +
           " && git init -q -b main && echo 'alias ll=ls' > .bashrc && git add .bashrc && git commit -qm dotfiles"
           " && echo 'alias l=ls' >> .bashrc && echo 'Env=dev' > .vorlasdk/.env && echo todo > notes.txt && true");  // runShell sends the last command's output away
  // An empty src has no .git, so a git command run in it climbs to the repository in HOME. A
  // refresh there would stash and merge the user's own files.
  fs::create_directories(src());
  // Limited to paths the command should leave alone, since the clone itself adds files to the
  // home. Listing all untracked files shows each one, where git would otherwise fold a folder into
  // a single line and hide a new file in it.
  const std::string statusBefore = git(home(), "status --porcelain --untracked-files=all -- .bashrc notes.txt .ssh .vorlasdk");

  const auto r = run("continue");
  // The optional counts as true whenever it is set, so ending the process with status 0 fails here
  // too.
  ASSERT_FALSE(r.exitStatus) << r.out;
  EXPECT_NE(r.out.find(src().string() + " is no working copy of its own: it is cloned instead of refreshed\n"),
            std::string::npos) << r.out;
  EXPECT_EQ(git(home(), "stash list"), "");
  EXPECT_EQ(git(home(), "status --porcelain --untracked-files=all -- .bashrc notes.txt .ssh .vorlasdk"), statusBefore);
  EXPECT_EQ(readText(home() / ".bashrc"), "alias ll=ls\nalias l=ls\n");
  EXPECT_EQ(readText(home() / "notes.txt"), "todo\n");
  EXPECT_EQ(readText(home() / ".vorlasdk" / ".env"), "Env=dev\n");
  EXPECT_TRUE(fs::exists(ssh() / "work_key"));
  // The component got a working copy of its own on the issue branch.
  EXPECT_EQ(readText(src() / "README"), "SPRINT-10\n");
  EXPECT_EQ(git(src(), "symbolic-ref --short HEAD"), kIssueBranch + "\n");
  // The exact list also shows that no temporary folder was left beside src.
  EXPECT_EQ(entries(component()), (std::vector<std::string>{"okteto.yml", "src"}));
}

TEST_F(WorkingCopySafety, AFolderWithoutACommitOrOnAnotherBranchIsReportedNeverMergedInto) {
  struct Case {
    const char* name;
    std::string arrange;  // shell lines run in src
    std::string line;
  } cases[] = {
      {"interrupted clone", "git init -q -b main", " holds no commit (an interrupted clone?): it is not refreshed\n"},
      {"another branch", "", " is on master, not on the issue branch " + kIssueBranch + ": it is not refreshed\n"},
  };
  ASSERT_FALSE(run("init").exitStatus);
  // Puts SPRINT-10 ahead of what was cloned, so a wrong merge would have something to bring in.
  server_.commitTo("vorla", "settings-api", "SPRINT-10", "sprint ten, second commit\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed first, so the init below finds no work of the earlier case to set aside.
    fs::remove_all(src());
    if (c.arrange.empty()) {
      ASSERT_FALSE(run("init").exitStatus);
      runShell("cd " + quoted(src().string()) + " && git checkout -q -b master");
    } else {
      fs::create_directories(src());
      runShell("cd " + quoted(src().string()) + " && " + c.arrange);
    }
    // Without a commit this is git's error text and not a hash. It still serves the comparison,
    // because it would change as soon as a commit appeared.
    const std::string headBefore = git(src(), "rev-parse HEAD");
    const auto r = run("continue");
    EXPECT_FALSE(r.exitStatus) << r.out;
    EXPECT_NE(r.out.find(src().string() + c.line), std::string::npos) << r.out;
    EXPECT_EQ(git(src(), "rev-parse HEAD"), headBefore) << "nothing merged";
    EXPECT_EQ(git(src(), "stash list"), "");
  }
}

TEST_F(WorkingCopySafety, TheFetchUsesTheChosenKeyAndOnlyKnownHosts) {
  ASSERT_FALSE(run("init").exitStatus);
  server_.commitTo("vorla", "settings-api", "SPRINT-10", "sprint ten, second commit\n");
  std::ofstream(src() / "notes.txt") << "work in progress\n";
  env_.set("GIT_SSH_COMMAND", "ssh -o BatchMode=no");  // the user's own settings are not used

  auto r = run("continue");
  ASSERT_FALSE(r.exitStatus) << r.out;
  EXPECT_EQ(r.out.find("KO"), std::string::npos) << r.out;
  // This text was committed on the server after init, so only a fetch can have brought it, and
  // only work_key can log in.
  EXPECT_EQ(readText(src() / "README"), "sprint ten, second commit\n") << r.out;
  EXPECT_EQ(readText(src() / "notes.txt"), "work in progress\n");

  // An unknown host key fails the fetch without a question and is never added.
  fs::remove(ssh() / "known_hosts");
  // Gives the fetch something new to miss: README staying at the second commit shows that nothing
  // arrived.
  server_.commitTo("vorla", "settings-api", "SPRINT-10", "third\n");
  r = run("continue");
  // A failed fetch is reported with KO but does not end the process.
  EXPECT_FALSE(r.exitStatus) << r.out;
  EXPECT_NE(r.out.find("Host key verification failed"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("KO"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(ssh() / "known_hosts"));
  EXPECT_EQ(readText(src() / "README"), "sprint ten, second commit\n");
  EXPECT_EQ(readText(src() / "notes.txt"), "work in progress\n");
}

// Each case makes a fresh clone, adds one kind of local work and runs init again. In the stash
// case README is back to its committed text, so only the stash itself can give the work away.
TEST_F(WorkingCopySafety, InitSetsAsideWorkThatExistsOnlyHere) {
  struct Case {
    const char* name;
    std::string arrange;  // shell lines run in src after a fresh init
    std::string kept;     // the reason named, "" when the folder is simply removed
    std::string gitArgs, shows;  // what git shows in the moved copy
  } cases[] = {
      {"clean", "", "", "", ""},
      {"uncommitted change", "echo mine > README", "uncommitted changes or untracked files", "status --porcelain -- README",
       " M README\n"},
      {"untracked file", "echo idea > idea.txt", "uncommitted changes or untracked files",
       "status --porcelain -- idea.txt", "?? idea.txt\n"},
      {"stash", "echo mine > README && git stash -q", "stashes", "stash show --name-only", "README\n"},
      {"local commit", "echo mine > README && git commit -qam mine", "commits on no remote", "log -1 --format=%s",
       "mine\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes .previous away as well, so the single entry expected below can only come from this
    // case.
    fs::remove_all(home() / "vorlasdk");
    ASSERT_FALSE(run("init").exitStatus);
    // The closing true receives the redirection that runShell adds to the last command. Without
    // it, that redirection would override echo's own and README would stay unchanged.
    if (!c.arrange.empty()) runShell("cd " + quoted(src().string()) + " && " + c.arrange + " && true");
    const std::string headBefore = git(src(), "rev-parse HEAD");

    const auto r = run("init");
    ASSERT_FALSE(r.exitStatus) << r.out;
    EXPECT_EQ(readText(src() / "README"), "SPRINT-10\n");
    const fs::path previous = home() / "vorlasdk" / ".previous" / "mssettings";
    if (c.kept.empty()) {
      EXPECT_FALSE(fs::exists(previous));
      EXPECT_EQ(r.out.find("Local work in"), std::string::npos) << r.out;
      continue;
    }
    const auto kept = entries(previous);
    ASSERT_EQ(kept.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the name open.
    EXPECT_EQ(kept[0].rfind("dkapi-", 0), 0u);
    const fs::path moved = previous / kept[0];
    EXPECT_NE(r.out.find("Local work in " + component().string() + " (" + c.kept + ") is kept in " +
                         moved.string() + "\n"), std::string::npos) << r.out;
    // The .git folder moved along with the files, so commits and stashes can still be reached in
    // the kept copy.
    EXPECT_EQ(git(moved / "src", "rev-parse HEAD"), headBefore);
    EXPECT_EQ(git(moved / "src", c.gitArgs), c.shows);
  }
}

TEST_F(WorkingCopySafety, AFailedCloneLeavesTheFolderAsItWasAndNothingBeside) {
  fs::create_directories(src());
  std::ofstream(src() / "keep.txt") << "mine\n";
  // Optional because it is filled inside the captured body. It stays empty if the body ends the
  // process, which is why the exit status is asserted before it is dereferenced.
  std::optional<util::Result<GitRepository>> result;
  const auto r = test::capture([&] {
    result = CloneRepo(session(), src().string(), "nowhere", {"dkapi", "settings-api", "1"}, "work_key");
  });
  ASSERT_FALSE(r.exitStatus) << r.out;
  ASSERT_FALSE(result->ok());
  EXPECT_EQ(result->error().rfind("clone git repo error:", 0), 0u) << result->error();
  EXPECT_EQ(entries(component()), std::vector<std::string>{"src"});
  EXPECT_EQ(entries(src()), std::vector<std::string>{"keep.txt"});
}

}  // namespace
