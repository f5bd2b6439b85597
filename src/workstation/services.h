#pragma once
// What the developer and up commands take from the issue tracker, the git
// host, the working copies and the cluster's identity services. Production
// fills it with the real functions (productionServices); tests with stand-ins.
#include <functional>
#include <string>

#include "choosers/answers.h"
#include "choosers/records.h"
#include "util/result.h"
#include "scm/repo_list.h"
#include "scm/working_copy.h"
#include "session/login_res.h"

namespace vorla::workstation {

struct WorkstationServices {
  // The key file choice, answered by name when given; its path.
  std::function<util::Result<std::string>(const LoginRes&, choosers::Answers*)> checkKeyFile;
  // The issue branch name for an issue key.
  std::function<util::Result<std::string>(const std::string& issue, const std::string& userLogin, const LoginRes&)>
      checkIssue;
  // Makes sure the issue branch exists; the error text, empty when fine.
  std::function<std::string(const std::string& action, const std::string& issueBranch, const std::string& from,
                            const std::string& repo, const Istanza&, const LoginRes&)>
      checkIssueBranch;
  // Clones the branch into dirRepo; the working copy's folder.
  std::function<util::Result<std::string>(const LoginRes&, const std::string& dirRepo, const std::string& branch,
                                         const RepoListStruct&, const std::string& keyFile)>
      cloneRepo;
  // Pulls the branch into the working copy; the error text, empty when fine.
  std::function<std::string(const std::string& workdir, const std::string& branch, const std::string& keyFile)>
      pullBranch;
  std::function<void(const std::string& dir)> gitStash, gitStashApply;
  std::function<void(const std::string& dir, const std::string& keyFile)> gitFetch;
  std::function<void(const std::string& dir, const std::string& branch)> gitMerge;
  // Whether a source folder may be refreshed (a working copy of its own on the branch).
  std::function<scm::CopyCheck(const std::string& src, const std::string& issueBranch)> checkWorkingCopy;
  // Removes a component folder before a fresh clone, setting aside work found
  // only on this machine; the error text, empty when fine.
  std::function<std::string(const std::string& dir)> clearComponentDir;
  // Cluster credentials: identity token, access token, kubeconfig file (error text).
  std::function<util::Result<std::string>(const std::string& user, const std::string& pass)> keycloakIdToken;
  std::function<util::Result<std::string>(const std::string& idToken)> gcpAccessToken;
  std::function<std::string(const std::string& token, const std::string& nameSpace, const std::string& path)>
      writeKubeconfig;
};

// The real functions of the source-control and session subsystems.
const WorkstationServices& productionServices();

}  // namespace vorla::workstation
