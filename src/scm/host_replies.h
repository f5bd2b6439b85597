#pragma once
// The decoders of the issue tracker's and the git host's JSON replies: pure,
// bytes in, a record or the decoder's message out (see reply_json.h). No
// error of the JSON library escapes them.
#include <string>
#include <vector>

#include "util/result.h"

namespace vorla::scm {

// The tracker's issue: its id, key, summary and assignee's display name.
struct TrackedIssue {
  std::string id, key, summary, assignee;
};
util::Result<TrackedIssue> decodeTrackedIssue(const std::string& body);

// The tracker's development details: for the first detail, the repository
// name of each branch.
struct DevStatus {
  bool hasDetail = false;
  std::vector<std::string> branchRepos;
};
util::Result<DevStatus> decodeDevStatus(const std::string& body);

// The git host's repository: the first clone link ("" without one).
util::Result<std::string> decodeCloneHref(const std::string& body);

// The git host's reference: what it points at and that object's type
// ("commit", or "tag" for an annotated tag object).
struct HostRef {
  std::string sha, type;
};
util::Result<HostRef> decodeHostRef(const std::string& body);

}  // namespace vorla::scm
