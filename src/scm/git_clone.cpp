#include "scm/git_clone.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "console/io.h"
#include "console/process_exit.h"
#include "console/progress_line.h"
#include "util/sanitize.h"
#include "console/spinner.h"
#include "platform/child_process.h"
#include "platform/home_dir.h"
#include "platform/process_info.h"
#include "scm/git_command.h"
#include "scm/git_transport.h"
#include "scm/local_work.h"
#include "scm/ssh_key.h"

namespace vorla {
namespace fs = std::filesystem;

namespace scm {

std::string cloneAddress(const LoginRes& loginRes, const RepoListStruct& repo) {
  return "git@" + loginRes.UrlGit + ":" + loginRes.WorkspaceGit + "/" + repo.Repo + ".git";
}

std::string workingRoot() { return (fs::path(platform::UserHomeDir()) / "vorlasdk").string(); }

bool insideWorkingRoot(const std::string& path) {
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(workingRoot(), ec);
  if (ec) return false;
  const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return false;
  auto [rootEnd, targetAt] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  return rootEnd == root.end() && targetAt != target.end() && target != root;
}

}  // namespace scm

namespace {

// Progress lines between spinner frames: the spinner's line is erased first.
scm::ProgressSink printBeside(console::Spinner& spinner) {
  return [&spinner](const std::string& lines) {
    spinner.stop();
    io::out() << util::shownText(lines) << std::flush;
    spinner.start();
  };
}

// A clone's progress: the server's lines beside the spinner, and once objects
// arrive, the line of objects and bytes received (then of deltas resolved) in
// the spinner's place.
class CloneProgress {
 public:
  explicit CloneProgress(console::Spinner& spinner) : spinner_(spinner) {}
  CloneProgress(const CloneProgress&) = delete;
  CloneProgress& operator=(const CloneProgress&) = delete;

  scm::ProgressSink lines() {
    return [this](const std::string& text) {
      spinner_.stop();
      line_.erase();
      io::out() << util::shownText(text) << std::flush;
      if (!receiving_) spinner_.start();
    };
  }
  scm::TransferSink transfer() {
    return [this](std::uint64_t received, std::uint64_t total, std::uint64_t bytes) {
      if (!receiving_) spinner_.stop();
      receiving_ = true;
      line_.objects(received, total, bytes);
    };
  }
  scm::DeltaSink deltas() {
    return [this](std::uint64_t resolved, std::uint64_t total) {
      if (!receiving_) spinner_.stop();
      receiving_ = true;
      line_.deltas(resolved, total);
    };
  }
  void end() { line_.erase(); }

 private:
  console::Spinner& spinner_;
  console::ProgressLine line_;
  bool receiving_ = false;
};

void refuseOutsideRoot(const std::string& dirRepo) {
  if (scm::insideWorkingRoot(dirRepo)) return;
  io::out() << "refusing to remove " << util::shownLine(dirRepo) << ": it is not inside " << scm::workingRoot() << "\n";
  exitProcess(1);
}

// The folder a clone is made in, beside its target: removed unless the clone
// is taken, also when the process ends meanwhile (Ctrl-C, SIGTERM: the exit
// hook first ends the git executable, or has the library return, so that
// nothing writes there any more).
class PartialClone {
 public:
  explicit PartialClone(const fs::path& target) {
    const std::string prefix = "." + target.filename().string() + ".partial-";
    std::error_code ec;
    // Left by a run that was killed outright (SIGKILL, power loss).
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename().string().rfind(prefix, 0) == 0) fs::remove_all(it->path(), ec);
    const std::string ours = prefix + std::to_string(platform::processId()) + "-";
    for (int n = 0; path_.empty() && n < 1000; ++n) {
      const fs::path candidate = target.parent_path() / (ours + std::to_string(n));
      if (fs::create_directory(candidate, ec)) path_ = candidate;
    }
    hook_ = registerExitHook([this] { abandon(); });
  }
  ~PartialClone() {
    unregisterExitHook(hook_);
    if (!taken_) abandon();
  }
  PartialClone(const PartialClone&) = delete;
  PartialClone& operator=(const PartialClone&) = delete;

  const fs::path& path() const { return path_; }
  scm::TransferCancel* cancel() { return &cancel_; }

  // Whether the transfer may start: not once the process began to end. The
  // start of the git executable holds back the exit hook until its process
  // id is known (childStarted), so that the hook can end it.
  bool begin(bool awaitChild) {
    launch_.lock();
    if (cancel_.cancelled()) {
      launch_.unlock();
      return false;
    }
    transferring_ = true;
    if (awaitChild) holding_ = true;
    else launch_.unlock();
    return true;
  }
  void childStarted(int pid) {
    child_ = pid;
    release();
  }
  void end() {
    child_ = -1;
    release();
    {
      std::lock_guard lock(launch_);
      transferring_ = false;
    }
    transferEnded_.notify_all();
  }
  void taken() { taken_ = true; }

 private:
  // The library needs a moment to return once its connection is shut down;
  // a checkout still writing after this long is given up on.
  static constexpr std::chrono::seconds kLibraryGrace{5};

  void release() {
    if (!holding_) return;
    holding_ = false;
    launch_.unlock();
  }
  // Run by the exit hook and by the destructor, possibly at once: one at a time.
  void abandon() {
    std::unique_lock lock(launch_);
    cancel_.cancel();
    if (int pid = child_.exchange(-1); pid > 0) platform::killChild(pid);
    // The folder goes only once the transfer wrote its last file into it.
    transferEnded_.wait_for(lock, kLibraryGrace, [this] { return !transferring_; });
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  fs::path path_;
  int hook_ = 0;
  std::mutex launch_;
  std::condition_variable transferEnded_;
  bool holding_ = false;       // launch_ is held by the main flow until the child runs
  bool transferring_ = false;  // under launch_: the transfer has begun and not ended
  scm::TransferCancel cancel_;
  std::atomic<int> child_{-1};
  bool taken_ = false;
};

std::string checkedOutBranch(const fs::path& copy) {
  const scm::GitRun head = scm::runGitOn(copy.string(), {"symbolic-ref", "-q", "HEAD"});
  return head.ok ? scm::firstLine(head.output) : std::string();
}

}  // namespace

util::Result<GitRepository> CloneRepo(const LoginRes& loginRes, const std::string& dirRepo,
                                     const std::string& newBranchName, const RepoListStruct& repo,
                                     const std::string& keyFile) {
  using CloneResult = util::Result<GitRepository>;
  refuseOutsideRoot(dirRepo);
  io::out() << " + Creating: " << util::shownLine(repo.Repo) << " in " << util::shownLine(repo.Nome) << "\n" << std::flush;
  const fs::path target = fs::absolute(dirRepo).lexically_normal();
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return CloneResult::failure("cannot create " + target.parent_path().string() + ": " + ec.message());
  PartialClone partial(target);
  if (partial.path().empty()) return CloneResult::failure("cannot create a folder beside " + dirRepo);
  io::out() << " + Cloning: " << util::shownLine(repo.Repo) << "\n"
            << " + Checking out: " << util::shownLine(repo.Repo) << " to " << util::shownLine(newBranchName) << "\n"
            << std::flush;

  console::Spinner spinner;
  CloneProgress progress(spinner);
  spinner.start();
  const std::string keyPath = scm::keyFilePath(keyFile);
  auto kind = scm::inspectPrivateKey(keyPath);
  if (!kind.ok()) return CloneResult::failure(kind.error());
  scm::CloneRequest request;
  request.url = scm::cloneAddress(loginRes, repo);
  request.dir = partial.path().string();
  request.branch = newBranchName;
  request.keyPath = keyPath;
  request.showProgress = progress.lines();
  request.showTransfer = progress.transfer();
  request.showDeltas = progress.deltas();
  request.childStarted = [&partial](int pid) { partial.childStarted(pid); };
  request.cancel = partial.cancel();
  const bool executable = kind.value() == scm::KeyKind::Rsa;
  if (!partial.begin(executable)) return CloneResult::failure("clone git repo error:interrupted");
  const std::string error = executable ? scm::cloneWithExecutable(request) : scm::cloneWithLibrary(request);
  partial.end();
  spinner.stop();
  progress.end();
  if (!error.empty()) return CloneResult::failure(error);
  if (checkedOutBranch(partial.path()) != "refs/heads/" + newBranchName)
    return CloneResult::failure("clone git repo error:" + util::shownLine(newBranchName) + " is not a branch of " +
                                util::shownLine(repo.Repo));

  // Only a whole clone on its branch takes the place of the folder.
  if (std::string cleared = scm::clearFolder(target.string()); !cleared.empty()) return CloneResult::failure(cleared);
  fs::rename(partial.path(), target, ec);
  if (ec) return CloneResult::failure("cannot move the clone to " + dirRepo + ": " + ec.message());
  partial.taken();
  fs::permissions(target, fs::perms(0755), fs::perm_options::replace, ec);
  return CloneResult::success(GitRepository{dirRepo});
}

std::string PullBranch(const GitRepository& r, const std::string& /*branch*/, const std::string& keyFileName) {
  const std::string keyPath = scm::keyFilePath(keyFileName);
  auto kind = scm::inspectPrivateKey(keyPath);
  if (!kind.ok()) return kind.error();
  console::Spinner spinner;
  spinner.start();
  std::string error = kind.value() == scm::KeyKind::Rsa ? scm::pullWithExecutable(r.workdir, keyPath)
                                                         : scm::pullWithLibrary(r.workdir, keyPath, printBeside(spinner));
  spinner.stop();
  return error;
}

}  // namespace vorla
