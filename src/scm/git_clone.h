#pragma once
// Cloning a component's repository over SSH with the user's key, and bringing
// a working copy up to date. Ed25519 and ECDSA keys go through the in-process
// git library; RSA keys through the git executable over OpenSSH, because the
// library's SSH layer signs RSA only with SHA-1, which servers refuse. Both
// check the server's host key against ~/.ssh/known_hosts and never add to it.
#include <string>

#include "util/result.h"
#include "scm/repo_list.h"
#include "session/login_res.h"

namespace vorla {

struct GitRepository {
  std::string workdir;  // an opened working copy
};

// Clones "git@<UrlGit>:<WorkspaceGit>/<Repo>.git" on newBranchName into a
// fresh folder beside dirRepo, which takes dirRepo's place only once the
// clone and the checkout of that branch succeeded: a failed or interrupted
// clone leaves dirRepo as it was and nothing beside it. dirRepo must lie
// inside the working root ~/vorlasdk (anything else ends the process with
// status 1); what it held is removed, or set aside when it holds work found
// only on this machine (scm/local_work.h).
util::Result<GitRepository> CloneRepo(const LoginRes& loginRes, const std::string& dirRepo,
                                     const std::string& newBranchName, const RepoListStruct& repo,
                                     const std::string& keyFile);

// Fetches "origin" and fast-forwards the checked-out branch to its own
// upstream; already up to date is success. The error text, empty = ok.
std::string PullBranch(const GitRepository& r, const std::string& branch, const std::string& keyFileName);

namespace scm {
std::string cloneAddress(const LoginRes& loginRes, const RepoListStruct& repo);
// The working root, ~/vorlasdk: the only place CloneRepo removes anything.
std::string workingRoot();
// Whether path lies strictly inside the working root (after resolving "..", links).
bool insideWorkingRoot(const std::string& path);
}  // namespace scm

}  // namespace vorla
