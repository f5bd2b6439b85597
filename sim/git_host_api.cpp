/*
 * Serves two API shapes over one set of repositories kept in memory. Requests under /git/ enter
 * through answer, which lets receiveHostRequest record them and apply faults, checks the account,
 * splits the target and locks the repositories. The rest of the path then goes to workspaceApi or
 * ownerApi, which read and change the repository's JSON in place. Branches created or removed
 * through one shape are therefore seen through the other and by later requests.
 */
#include "git_host_api.h"

#include <mutex>

#include "host_common.h"

namespace sim {
namespace {

using Segments = std::vector<std::string>;

// The repositories, shared by the HTTP and HTTPS listeners.
class GitRepos {
 public:
  explicit GitRepos(json repos) : repos_(repos.is_object() ? std::move(repos) : json::object()) {}
  // The pointer from find leads into repos_, so a caller must hold this from the lookup until it
  // has finished with the repository.
  std::mutex mutex;

  json* find(const std::string& name) { return repos_.contains(name) ? &repos_[name] : nullptr; }

 private:
  json repos_;
};

// The static is filled on the first call only, so later changes to the data's "repos" have no
// effect here, and branch edits last as long as the process.
GitRepos& reposOf(const SimState& state) {
  static GitRepos repos(state.get("gitHost", json::object()).value("repos", json::object()));
  return repos;
}

// repo[table], or an empty object.
const json& tableOf(const json& repo, const char* table) {
  // Static because a reference to it is returned and must outlive the call.
  static const json empty = json::object();
  auto it = repo.find(table);
  return it != repo.end() && it->is_object() ? *it : empty;
}

// A missing name and a value that is not a string both give "", which callers take as not found.
std::string textIn(const json& repo, const char* table, const std::string& name) {
  const json& t = tableOf(repo, table);
  return t.contains(name) && t[name].is_string() ? t[name].get<std::string>() : "";
}

// A commit is known only while a branch, a tag or an annotated tag's "commit" names it. The
// annotated tag's own "object" SHA does not count, and removing the last branch on a commit makes
// it unknown.
bool knownCommit(const json& repo, const std::string& sha) {
  if (sha.empty()) return false;
  for (const char* table : {"branches", "tags"})
    for (const auto& [name, value] : tableOf(repo, table).items())
      if (value == sha) return true;
  for (const auto& [name, tag] : tableOf(repo, "annotatedTags").items())
    if (tag.value("commit", "") == sha) return true;
  return false;
}

// A branch name, tag name or commit SHA as the commit it names; "" when unknown.
std::string resolveTarget(const json& repo, const std::string& target) {
  // The order settles clashes: a branch hides a tag of the same name, a plain tag hides an
  // annotated one, and the text is tried as a SHA last.
  if (auto sha = textIn(repo, "branches", target); !sha.empty()) return sha;
  if (auto sha = textIn(repo, "tags", target); !sha.empty()) return sha;
  const json& annotated = tableOf(repo, "annotatedTags");
  if (annotated.contains(target)) return annotated[target].value("commit", "");
  return knownCommit(repo, target) ? target : "";
}

json cloneLinks(const json& repo, const std::string& name) {
  if (repo.contains("clone")) return repo["clone"];
  return json::array({{{"name", "https"}, {"href", "https://git.vorla.test/vorla-factory/" + name + ".git"}},
                      {{"name", "ssh"}, {"href", "git@git.vorla.test:vorla-factory/" + name + ".git"}}});
}

void workspaceApi(json& repo, const std::string& method, const Segments& rest, const std::string& body,
                  httplib::Response& res) {
  // Indexing adds a null "branches" when the repository has none; contains is then false, and the
  // first assignment turns it into an object.
  json& branches = repo["branches"];
  if (rest.size() == 3 && rest[0] == "refs" && rest[1] == "branches") {
    bool exists = branches.contains(rest[2]);
    if (method == "DELETE") {
      if (exists) branches.erase(rest[2]);
      // The cast to void gives both arms of the conditional the same type, as sendHostJson returns
      // nothing.
      return exists ? void(res.status = 204) : sendHostJson(res, 404, {{"error", {{"message", "no such branch"}}}});
    }
    if (!exists) return sendHostJson(res, 404, {{"error", {{"message", "no such branch"}}}});
    return sendHostJson(res, 200, {{"name", rest[2]}, {"target", {{"hash", branches[rest[2]]}}}});
  }
  if (rest.size() == 2 && method == "POST" && rest[0] == "refs" && rest[1] == "branches") {
    // With exceptions off, a malformed body gives a discarded value that is not an object, so name
    // and target stay empty and the answer is 400.
    json request = json::parse(body, nullptr, false);
    std::string name = request.is_object() ? request.value("name", "") : "";
    std::string target = request.is_object() ? request.value("/target/hash"_json_pointer, std::string()) : "";
    // The hash may also be a branch or tag name. What gets stored is the commit it stands for, so
    // the new branch does not follow later changes of its source.
    std::string sha = resolveTarget(repo, target);
    if (name.empty() || sha.empty() || branches.contains(name))
      return sendHostJson(res, 400, {{"error", {{"message", "cannot create the branch"}}}});
    branches[name] = sha;
    return sendHostJson(res, 201, {{"name", name}, {"target", {{"hash", sha}}}});
  }
  sendHostJson(res, 404, {{"error", {{"message", "not found"}}}});
}

void ownerApi(json& repo, const std::string& method, const Segments& rest, const std::string& body,
              httplib::Response& res) {
  json& branches = repo["branches"];
  const json notFound{{"message", "Not Found"}};
  // Sets status 200 through sendHostJson, so a caller that wants another status must set it
  // afterwards.
  auto refReply = [&](const std::string& ref, const std::string& sha, const char* type) {
    sendHostJson(res, 200, {{"ref", ref}, {"object", {{"sha", sha}, {"type", type}}}});
  };
  if (method == "GET" && rest.size() == 2 && rest[0] == "branches") {
    if (!branches.contains(rest[1])) return sendHostJson(res, 404, notFound);
    return sendHostJson(res, 200, {{"name", rest[1]}, {"commit", {{"sha", branches[rest[1]]}}}});
  }
  if (rest.size() == 4 && rest[0] == "git" && rest[1] == "refs" && rest[2] == "heads") {
    bool exists = branches.contains(rest[3]);
    if (method == "DELETE") {
      if (exists) branches.erase(rest[3]);
      return exists ? void(res.status = 204) : sendHostJson(res, 422, {{"message", "Reference does not exist"}});
    }
    if (!exists) return sendHostJson(res, 404, notFound);
    return refReply("refs/heads/" + rest[3], branches[rest[3]], "commit");
  }
  if (method == "GET" && rest.size() == 4 && rest[0] == "git" && rest[1] == "refs" && rest[2] == "tags") {
    // A plain tag answers at once with its commit and type "commit". An annotated one answers with
    // its tag object's SHA and type "tag", which the client then looks up under git/tags to reach
    // the commit.
    if (auto sha = textIn(repo, "tags", rest[3]); !sha.empty()) return refReply("refs/tags/" + rest[3], sha, "commit");
    const json& annotated = tableOf(repo, "annotatedTags");
    if (!annotated.contains(rest[3])) return sendHostJson(res, 404, notFound);
    return refReply("refs/tags/" + rest[3], annotated[rest[3]].value("object", ""), "tag");
  }
  if (method == "GET" && rest.size() == 3 && rest[0] == "git" && rest[1] == "tags") {
    for (const auto& [name, tag] : tableOf(repo, "annotatedTags").items())
      if (tag.value("object", "") == rest[2])
        return sendHostJson(res, 200, {{"sha", rest[2]}, {"tag", name},
                                       {"object", {{"sha", tag.value("commit", "")}, {"type", "commit"}}}});
    return sendHostJson(res, 404, notFound);
  }
  if (method == "POST" && rest.size() == 2 && rest[0] == "git" && rest[1] == "refs") {
    json request = json::parse(body, nullptr, false);
    std::string ref = request.is_object() ? request.value("ref", "") : "";
    std::string sha = request.is_object() ? request.value("sha", "") : "";
    const std::string heads = "refs/heads/";
    // The rfind from position 0 tests for the prefix, so only branches can be created here. Unlike
    // the workspace API, sha must be a known commit itself and not a name.
    if (ref.rfind(heads, 0) != 0 || !knownCommit(repo, sha))
      return sendHostJson(res, 422, {{"message", "Object does not exist"}});
    if (branches.contains(ref.substr(heads.size())))
      return sendHostJson(res, 422, {{"message", "Reference already exists"}});
    // Stored without the prefix: "refs/heads/fix" becomes branch "fix", the key that the other
    // routes look up.
    branches[ref.substr(heads.size())] = sha;
    refReply(ref, sha, "commit");
    res.status = 201;
    return;
  }
  sendHostJson(res, 404, notFound);
}

void answer(SimState& state, const httplib::Request& req, httplib::Response& res) {
  // Runs before the account check, so requests with wrong credentials are recorded too and can
  // meet a configured fault.
  if (receiveHostRequest(state, req, res)) return;
  if (!basicAuthMatches(state, "gitHost", req)) return sendHostJson(res, 401, {{"message", "Bad credentials"}});
  Segments s = targetSegments(req, "git");
  bool workspace = !s.empty() && s[0] == "repositories";
  // Needs the API kind, the owner and the repository. "/git/repositories/ws/app/refs/branches/x"
  // gives s[2] "app", and rest becomes {"refs", "branches", "x"}.
  if (s.size() < 3 || (!workspace && s[0] != "repos")) return sendHostJson(res, 404, {{"message", "Not Found"}});
  GitRepos& repos = reposOf(state);
  std::lock_guard lock(repos.mutex);
  json* repo = repos.find(s[2]);
  if (!repo) return sendHostJson(res, 404, {{"message", "Not Found"}});
  Segments rest(s.begin() + 3, s.end());
  if (rest.empty() && req.method == "GET")
    return sendHostJson(res, 200, {{"name", s[2]}, {"links", {{"clone", cloneLinks(*repo, s[2])}}}});
  if (workspace) workspaceApi(*repo, req.method, rest, req.body, res);
  else ownerApi(*repo, req.method, rest, req.body, res);
}

}  // namespace

void addGitHostApi(httplib::Server& server, SimState& state) {
  auto handler = [&state](const httplib::Request& req, httplib::Response& res) { answer(state, req, res); };
  server.Get(R"(/git/.*)", handler);
  server.Post(R"(/git/.*)", handler);
  server.Delete(R"(/git/.*)", handler);
}

}  // namespace sim
