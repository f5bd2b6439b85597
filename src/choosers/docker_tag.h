#pragma once
// The docker and tag questions, and the hotfix branch worked out from a tag.
#include <string>

#include "choosers/answers.h"
#include "choosers/records.h"
#include "console/select_list.h"
#include "pb/qzToolService.pb.h"
#include "session/login_res.h"

namespace vorla::choosers {

// The GitRepo of the stop row that ends a choice of several dockers.
inline constexpr const char* kStopGitRepo = "-1";

// Lists the dockers of the microservice; with swMulti the first row is the
// stop row " --- Stop Choosing Dockers --- ". DoBuild stays false. The
// answers "container" name dockers, one per call; with swMulti, once every
// given one is taken the stop row is chosen without a question.
Docker chooseDockerFromList(const LoginRes& session, const std::string& microservice, bool swMulti,
                            Answers* answers = nullptr);

// Lists the tags of the docker and returns the chosen row; the answer "tag"
// names a tag.
pb::tagListDetail chooseMsTagItem(const LoginRes& session, const std::string& docker,
                                  Answers* answers = nullptr);

struct HotfixBranchTag {
  std::string branch;  // "<team>-<build>-bld-HOTFIX"
  std::string tag;     // the tag's name
};
// Asks a tag of the docker and derives the hotfix branch from it.
HotfixBranchTag chooseMsHotFixBranchTag(const LoginRes& session, const std::string& docker,
                                        Answers* answers = nullptr);
std::string hotfixBranchName(const pb::tagListDetail& tag);

// The lists the choosers show.
console::SelectList dockerSelectList(const pb::getDockerListReply& reply, bool swMulti);
console::SelectList tagSelectList(const pb::tagListDockerReply& reply);

}  // namespace vorla::choosers
