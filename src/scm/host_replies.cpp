/*
 * Turns each JSON reply into a small record by handing decodeWith a label for the reply and a
 * function that picks out the fields. The nested lookups go through objectAt, listAt and textAt,
 * and every result comes back as a util::Result.
 */
#include "scm/host_replies.h"

#include "scm/reply_json.h"

namespace vorla::scm {

util::Result<TrackedIssue> decodeTrackedIssue(const std::string& body) {
  return decodeWith<TrackedIssue>(body, "issue tracker's reply", [](const json& issue) {
    const json& fields = objectAt(issue, "fields");
    // Filled by position: all four members are strings, so a swapped order would still compile.
    return TrackedIssue{textAt(issue, "id"), textAt(issue, "key"), textAt(fields, "summary"),
                        textAt(objectAt(fields, "assignee"), "displayName")};
  });
}

util::Result<DevStatus> decodeDevStatus(const std::string& body) {
  return decodeWith<DevStatus>(body, "issue tracker's development details", [](const json& status) {
    DevStatus dev;
    const json& detail = listAt(status, "detail");
    dev.hasDetail = !detail.empty();
    // front() on an empty list is undefined, so this return must stay ahead of it.
    if (!dev.hasDetail) return dev;
    const json& branches = listAt(detail.front(), "branches");
    for (const json& branch : branches) dev.branchRepos.push_back(textAt(objectAt(branch, "repository"), "name"));
    return dev;
  });
}

util::Result<std::string> decodeCloneHref(const std::string& body) {
  return decodeWith<std::string>(body, "git host's repository reply", [](const json& repo) {
    const json& clone = listAt(objectAt(repo, "links"), "clone");
    return clone.empty() ? std::string() : textAt(clone.front(), "href");
  });
}

util::Result<HostRef> decodeHostRef(const std::string& body) {
  return decodeWith<HostRef>(body, "git host's reference reply", [](const json& r) {
    const json& object = objectAt(r, "object");
    // createBranch relies on both: an empty sha sends it on to the tags, and type "tag" makes it
    // peel.
    return HostRef{textAt(object, "sha"), textAt(object, "type")};
  });
}

}  // namespace vorla::scm
