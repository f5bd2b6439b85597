// The review's requests: the issue and its development status on the issue
// tracker, and each branch's repository on the git host.
#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"
#include "net/url.h"
#include "scm/host_request.h"
#include "scm/reply_json.h"
#include "scm/review.h"
#include "scm/url_path.h"

namespace vorla {
namespace {

using scm::json;

struct TrackedIssue {
  std::string id, summary, assignee;
};

[[noreturn]] void endWith(const std::string& message) {
  io::out() << util::shownText(message) << "\nBye\n\n";
  exitProcess(0);
}

// The decoded reply, or the end of the process with the decoder's message. A
// request that got no reply decodes as an empty body.
template <class T, class Read>
T decodeOrEnd(const net::Result<net::HttpResponse>& reply, Read read) {
  auto decoded = scm::decodeWith<T>(reply.ok() ? reply.value().body : std::string(), read);
  if (!decoded.ok()) endWith(decoded.error());
  return decoded.value();
}

TrackedIssue readIssue(const LoginRes& loginRes, const std::string& key) {
  auto reply = scm::askHost("GET", loginRes.AtlassianHost + "/rest/api/latest/issue/" + scm::pathSegment(key),
                            scm::trackerAccount(loginRes));
  return decodeOrEnd<TrackedIssue>(reply, [](const json& issue) {
    const json& fields = scm::objectAt(issue, "fields");
    return TrackedIssue{scm::textAt(issue, "id"), scm::textAt(fields, "summary"),
                        scm::textAt(scm::objectAt(fields, "assignee"), "displayName")};
  });
}

// The development details: for the first detail, the repository name of each branch.
struct DevStatus {
  bool hasDetail = false;
  std::vector<std::string> branchRepos;
};

DevStatus readDevStatus(const LoginRes& loginRes, const std::string& issueId) {
  auto url = net::urlWithQuery(loginRes.AtlassianHost + "/rest/dev-status/latest/issue/details",
                               {{"issueId", issueId}});
  if (!url.ok()) endWith(url.error());
  auto reply = scm::askHost("GET", url.value(), scm::trackerAccount(loginRes));
  if (!reply.ok()) endWith(reply.error());
  return decodeOrEnd<DevStatus>(reply, [](const json& status) {
    DevStatus dev;
    const json& detail = scm::listAt(status, "detail");
    dev.hasDetail = !detail.empty();
    if (!dev.hasDetail) return dev;
    const json& branches = scm::listAt(detail.front(), "branches");
    for (const json& branch : branches)
      dev.branchRepos.push_back(scm::textAt(scm::objectAt(branch, "repository"), "name"));
    return dev;
  });
}

// The clone name: the first clone link's last path segment without ".git".
std::string cloneName(const LoginRes& loginRes, const std::string& repository) {
  auto reply = scm::askHost("GET", loginRes.ApiHostGit + "/repositories/vorla-factory/" +
                                       scm::pathSegment(repository), scm::gitAccount(loginRes));
  std::string href = decodeOrEnd<std::string>(reply, [](const json& repo) {
    const json& clone = scm::listAt(scm::objectAt(repo, "links"), "clone");
    return clone.empty() ? std::string() : scm::textAt(clone.front(), "href");
  });
  std::string last = href.substr(href.rfind('/') == std::string::npos ? 0 : href.rfind('/') + 1);
  if (last.size() < 4) endWith("The repository " + repository + " has no clone link to work with");
  return last.substr(0, last.size() - 4);
}

}  // namespace

AffectedRepos showAffectedRepos(const LoginRes& loginRes, const std::string& issue) {
  const TrackedIssue tracked = readIssue(loginRes, issue);
  const DevStatus dev = readDevStatus(loginRes, tracked.id);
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
