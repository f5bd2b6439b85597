#pragma once
// The git host's REST API in its two kinds: the workspace API (session
// TypeGit exactly "bitbucket": /repositories/<workspace>/<repo>/refs/branches)
// and the owner API (any other TypeGit: /repos/<owner>/<repo>/branches and
// git/refs). Every name is encoded as one path segment.
#include <string>

#include "net/http_client.h"
#include "session/login_res.h"

namespace vorla::scm {

struct GitHost {
  bool workspaceApi = false;
  std::string repositoriesUrl;  // ApiHostGit + "/repositories/<workspace>" or "/repos/<owner>"
  net::BasicAuth account;
};

GitHost gitHostOf(const LoginRes& loginRes);

// The repository itself.
std::string repositoryUrl(const GitHost& host, const std::string& repo);
// Where the branch is asked for (200: it exists).
std::string branchUrl(const GitHost& host, const std::string& repo, const std::string& branch);
// Where the branch is removed.
std::string branchRefUrl(const GitHost& host, const std::string& repo, const std::string& branch);

// Creates branch from source (a branch or tag name). The reply of the creation
// request (201: created), or the transport failure.
util::Result<net::HttpResponse> createBranch(const GitHost& host, const std::string& repo,
                                            const std::string& branch, const std::string& source);

}  // namespace vorla::scm
