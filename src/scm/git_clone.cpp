#include "scm/git_clone.h"

#include <algorithm>
#include <filesystem>

#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"
#include "console/spinner.h"
#include "platform/home_dir.h"
#include "scm/git_transport.h"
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

void removeOldCopy(const std::string& dirRepo) {
  if (!scm::insideWorkingRoot(dirRepo)) {
    io::out() << "refusing to remove " << util::shownLine(dirRepo) << ": it is not inside " << scm::workingRoot() << "\n";
    exitProcess(1);
  }
  std::error_code ec;
  fs::remove_all(dirRepo, ec);
  if (ec) {
    io::out() << ec.message() << "\n";
    exitProcess(1);
  }
}

}  // namespace

net::Result<GitRepository> CloneRepo(const LoginRes& loginRes, const std::string& dirRepo,
                                     const std::string& newBranchName, const RepoListStruct& repo,
                                     const std::string& keyFile) {
  using CloneResult = net::Result<GitRepository>;
  removeOldCopy(dirRepo);
  io::out() << " + Creating: " << util::shownLine(repo.Repo) << " in " << util::shownLine(repo.Nome) << "\n" << std::flush;
  std::error_code ec;
  fs::create_directories(dirRepo, ec);
  if (ec) return CloneResult::failure("cannot create " + dirRepo + ": " + ec.message());
  fs::permissions(dirRepo, fs::perms(0755), fs::perm_options::replace, ec);
  io::out() << " + Cloning: " << util::shownLine(repo.Repo) << "\n"
            << " + Checking out: " << util::shownLine(repo.Repo) << " to " << util::shownLine(newBranchName) << "\n"
            << std::flush;

  console::Spinner spinner;
  spinner.start();
  const std::string keyPath = scm::keyFilePath(keyFile);
  auto kind = scm::inspectPrivateKey(keyPath);
  if (!kind.ok()) return CloneResult::failure(kind.error());
  const scm::CloneRequest request{scm::cloneAddress(loginRes, repo), dirRepo, newBranchName, keyPath,
                                 printBeside(spinner)};
  const std::string error = kind.value() == scm::KeyKind::Rsa ? scm::cloneWithExecutable(request)
                                                               : scm::cloneWithLibrary(request);
  spinner.stop();
  if (!error.empty()) return CloneResult::failure(error);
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
