// The review's requests: the issue and its development status on the issue
// tracker, and each branch's repository on the git host.
#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"
#include "net/url.h"
#include "scm/host_replies.h"
#include "scm/host_request.h"
#include "scm/review.h"
#include "scm/url_path.h"

namespace vorla {
namespace {

[[noreturn]] void endWith(const std::string& message) {
  io::out() << util::shownText(message) << "\nBye\n\n";
  exitProcess(0);
}

// The decoded reply, or the end of the process with the decoder's message. A
// request that got no reply decodes as an empty body.
template <class T>
T decodeOrEnd(const util::Result<net::HttpResponse>& reply,
              util::Result<T> (*decode)(const std::string& body)) {
  auto decoded = decode(reply.ok() ? reply.value().body : std::string());
  if (!decoded.ok()) endWith(decoded.error());
  return decoded.value();
}

scm::TrackedIssue readIssue(const LoginRes& loginRes, const std::string& key) {
  auto reply = scm::askHost("GET", loginRes.AtlassianHost + "/rest/api/latest/issue/" + scm::pathSegment(key),
                            scm::trackerAccount(loginRes));
  return decodeOrEnd(reply, scm::decodeTrackedIssue);
}

scm::DevStatus readDevStatus(const LoginRes& loginRes, const std::string& issueId) {
  auto url = net::urlWithQuery(loginRes.AtlassianHost + "/rest/dev-status/latest/issue/details",
                               {{"issueId", issueId}});
  if (!url.ok()) endWith(url.error());
  auto reply = scm::askHost("GET", url.value(), scm::trackerAccount(loginRes));
  if (!reply.ok()) endWith(reply.error());
  return decodeOrEnd(reply, scm::decodeDevStatus);
}

// The clone name: the first clone link's last path segment without ".git".
std::string cloneName(const LoginRes& loginRes, const std::string& repository) {
  auto reply = scm::askHost("GET", loginRes.ApiHostGit + "/repositories/vorla-factory/" +
                                       scm::pathSegment(repository), scm::gitAccount(loginRes));
  const std::string href = decodeOrEnd(reply, scm::decodeCloneHref);
  std::string last = href.substr(href.rfind('/') == std::string::npos ? 0 : href.rfind('/') + 1);
  if (last.size() < 4) endWith("The repository " + repository + " has no clone link to work with");
  return last.substr(0, last.size() - 4);
}

}  // namespace

AffectedRepos showAffectedRepos(const LoginRes& loginRes, const std::string& issue) {
  const scm::TrackedIssue tracked = readIssue(loginRes, issue);
  const scm::DevStatus dev = readDevStatus(loginRes, tracked.id);
  AffectedRepos affected{{}, tracked.summary, tracked.assignee};
  if (!dev.hasDetail) {
    io::out() << "ATLASSIAN E BITBUCKET NON SONO LEGATI\n";
  } else if (dev.branchRepos.empty()) {
    io::out() << "\nYou do not hane any affected repository\n";
    endWith("I can't find a feature branch on issue: " + issue);
  } else {
    for (const auto& name : dev.branchRepos) affected.repos.push_back({name, cloneName(loginRes, name), ""});
  }
  io::out() << "\n";
  return affected;
}

}  // namespace vorla
