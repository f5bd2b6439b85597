/*
 * Makes an issue branch exist on the git host through HTTP requests, and removes one.
 * checkIssueBranch settles the source branch, removes the old branch on "init", asks whether the
 * branch is there and creates it only if not. Both public functions report through returned error
 * text, empty on success, and print progress along the way; branch and repository names pass
 * through util::shownLine before they are printed.
 */
#include "scm/issue_branch.h"

#include "choosers/sprint_branch.h"
#include "console/io.h"
#include "util/sanitize.h"
#include "scm/git_host.h"
#include "scm/host_request.h"

namespace vorla {
namespace {

std::string statusError(const net::HttpResponse& reply) {
  return std::to_string(reply.status) + " - " + util::shownLine(reply.statusLine);
}

std::string sourceFor(const std::string& branchFrom, const Istanza& ires, const LoginRes& loginRes) {
  if (ires.Group == loginRes.Gruppo) return branchFrom;
  io::out() << "Working on Microservice as Slave Team\n";
  return choosers::getCurrentSprintBranch(ires.Group, loginRes.Token).branch;
}

// Only a repository the host says is missing gets the note; one that exists never does.
void noteMissingRepository(const scm::GitHost& host, const std::string& repo) {
  // Informs only: a failed request or another status prints nothing, and checkIssueBranch goes on
  // to the create request either way.
  auto reply = scm::askHost("GET", scm::repositoryUrl(host, repo), host.account);
  if (reply.ok() && reply.value().status == 404) io::out() << "\nThe repository is missing.\nI create the branch \n";
}

// 422 counts as absent only for a host without workspaceApi; with it, 422 is a refusal, as 403 is
// for both kinds.
bool removedOrAbsent(long status, const scm::GitHost& host) {
  if (status >= 200 && status < 300) return true;
  return status == 404 || (!host.workspaceApi && status == 422);
}

}  // namespace

std::string checkIssueBranch(const std::string& actionDocker, const std::string& resultIssue,
                             const std::string& branchFrom, const std::string& repo,
                             const Istanza& ires, const LoginRes& loginRes) {
  // Settled before anything is removed, and even when the branch turns out to exist.
  const std::string source = sourceFor(branchFrom, ires, loginRes);
  io::out() << "\n";
  // Must run before the existence check, which would otherwise find the old branch and return
  // without creating a new one. The error text is discarded here.
  if (actionDocker == "init") (void)deleteBranch(resultIssue, repo, loginRes);

  const scm::GitHost host = scm::gitHostOf(loginRes);
  auto exists = scm::askHost("GET", scm::branchUrl(host, repo, resultIssue), host.account);
  if (!exists.ok()) return exists.error();
  // Any other status, not just 404, leads to the create attempt, and the verdict then comes from
  // that request, where anything but 201 is an error.
  if (exists.value().status == 200) {
    io::out() << "\nThe branch already exists.\n";
    return "";
  }
  io::out() << "\nThe branch is missing.\nI create the branch \n";
  noteMissingRepository(host, repo);

  auto created = scm::createBranch(host, repo, resultIssue, source);
  if (!created.ok()) return created.error();
  if (created.value().status != 201) return statusError(created.value());
  io::out() << "Branch " << util::shownLine(resultIssue) << " on " << util::shownLine(repo) << " created\n";
  return "";
}

std::string deleteBranch(const std::string& resultIssue, const std::string& repo, const LoginRes& loginRes) {
  const scm::GitHost host = scm::gitHostOf(loginRes);
  auto reply = scm::askHost("DELETE", scm::branchRefUrl(host, repo, resultIssue), host.account);
  if (!reply.ok()) return reply.error();
  if (!removedOrAbsent(reply.value().status, host)) {
    std::string error = statusError(reply.value());
    io::out() << "Branch " << util::shownLine(resultIssue) << " on " << util::shownLine(repo) << " not removed: " << error << "\n";
    return error;
  }
  io::out() << "Branch " << util::shownLine(resultIssue) << " on " << util::shownLine(repo) << " Removed\n";
  return "";
}

}  // namespace vorla
