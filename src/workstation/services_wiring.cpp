// The workstation's outside services wired to the source-control and
// cluster-credential subsystems.
#include "scm/git_clone.h"
#include "scm/git_refresh.h"
#include "scm/issue_branch.h"
#include "scm/issue_check.h"
#include "scm/key_file.h"
#include "scm/local_work.h"
#include "session/cluster_credentials.h"
#include "workstation/services.h"

namespace vorla::workstation {

// Filled once, on the first call, and shared by reference afterwards. Callers get it as const, so
// replacing a function means passing another WorkstationServices, as runUp allows.
const WorkstationServices& productionServices() {
  static const WorkstationServices services = [] {
    WorkstationServices s;
    // Assigned directly because the function can be called with the arguments the member declares;
    // the lambdas below adapt those whose shape differs.
    s.checkKeyFile = checkKeyFile;
    s.checkIssue = checkIssue;
    s.checkIssueBranch = checkIssueBranch;
    // CloneRepo yields a record, while the service promises just the folder. The lambda passes on
    // workdir and carries an error over unchanged.
    s.cloneRepo = [](const LoginRes& loginRes, const std::string& dirRepo, const std::string& branch,
                     const RepoListStruct& repo, const std::string& keyFile) {
      const auto cloned = CloneRepo(loginRes, dirRepo, branch, repo, keyFile);
      return cloned.ok() ? util::Result<std::string>::success(cloned.value().workdir)
                         : util::Result<std::string>::failure(cloned.error());
    };
    // PullBranch takes a GitRepository, so the plain path is wrapped here and callers need not
    // know that type.
    s.pullBranch = [](const std::string& workdir, const std::string& branch, const std::string& keyFile) {
      return PullBranch(GitRepository{workdir}, branch, keyFile);
    };
    s.gitStash = GitStash;
    s.gitFetch = GitFetch;
    s.gitStashApply = GitStashApply;
    s.gitMerge = GitMerge;
    s.checkWorkingCopy = scm::checkWorkingCopy;
    s.clearComponentDir = scm::clearFolder;
    s.keycloakIdToken = GetKeycloakIDToken;
    s.gcpAccessToken = GetGCPAccessToken;
    s.writeKubeconfig = WriteKubeconfig;
    return s;
  }();
  return services;
}

}  // namespace vorla::workstation
