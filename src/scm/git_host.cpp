#include "scm/git_host.h"

#include <nlohmann/json.hpp>

#include "scm/host_replies.h"
#include "scm/host_request.h"
#include "scm/url_path.h"

namespace vorla::scm {
namespace {

using Reply = util::Result<net::HttpResponse>;

// Bytes that are not UTF-8 are replaced rather than refused.
std::string jsonText(const nlohmann::ordered_json& body) {
  return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// A reference reply; a reply that does not decode gives an empty SHA.
HostRef refOf(const net::HttpResponse& reply) {
  auto ref = decodeHostRef(reply.body);
  return reply.status == 200 && ref.ok() ? ref.value() : HostRef{};
}

// The commit a source branch or tag points at: heads first, then tags, an
// annotated tag peeled to its commit. Empty when none is found, so the
// creation that follows is refused by the host.
util::Result<std::string> sourceSha(const GitHost& host, const std::string& repo, const std::string& source) {
  const std::string refs = repositoryUrl(host, repo) + "/git/refs/";
  auto head = askHost("GET", refs + "heads/" + pathSegment(source), host.account);
  if (!head.ok()) return util::Result<std::string>::failure(head.error());
  HostRef ref = refOf(head.value());
  if (ref.sha.empty()) {
    auto tag = askHost("GET", refs + "tags/" + pathSegment(source), host.account);
    if (tag.ok()) ref = refOf(tag.value());
    if (ref.type == "tag") {
      auto peeled = askHost("GET", repositoryUrl(host, repo) + "/git/tags/" + pathSegment(ref.sha), host.account);
      ref = peeled.ok() ? refOf(peeled.value()) : HostRef{};
    }
  }
  return util::Result<std::string>::success(ref.sha);
}

}  // namespace

GitHost gitHostOf(const LoginRes& loginRes) {
  GitHost host;
  host.workspaceApi = loginRes.TypeGit == "bitbucket";
  host.repositoriesUrl = host.workspaceApi ? loginRes.ApiHostGit + "/repositories/" + pathSegment(loginRes.WorkspaceGit)
                                           : loginRes.ApiHostGit + "/repos/" + pathSegment(loginRes.UserGit);
  host.account = gitAccount(loginRes);
  return host;
}

std::string repositoryUrl(const GitHost& host, const std::string& repo) {
  return host.repositoriesUrl + "/" + pathSegment(repo);
}

std::string branchUrl(const GitHost& host, const std::string& repo, const std::string& branch) {
  return repositoryUrl(host, repo) + (host.workspaceApi ? "/refs/branches/" : "/branches/") + pathSegment(branch);
}

std::string branchRefUrl(const GitHost& host, const std::string& repo, const std::string& branch) {
  return repositoryUrl(host, repo) + (host.workspaceApi ? "/refs/branches/" : "/git/refs/heads/") +
         pathSegment(branch);
}

util::Result<net::HttpResponse> createBranch(const GitHost& host, const std::string& repo,
                                            const std::string& branch, const std::string& source) {
  if (host.workspaceApi) {
    nlohmann::ordered_json body{{"name", branch}, {"target", {{"hash", source}}}};
    return postJson(repositoryUrl(host, repo) + "/refs/branches", jsonText(body), host.account);
  }
  auto sha = sourceSha(host, repo, source);
  if (!sha.ok()) return Reply::failure(sha.error());
  nlohmann::ordered_json body{{"ref", "refs/heads/" + branch}, {"sha", sha.value()}};
  return postJson(repositoryUrl(host, repo) + "/git/refs", jsonText(body), host.account);
}

}  // namespace vorla::scm
