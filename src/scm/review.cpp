#include "scm/review.h"

#include "console/io.h"
#include "console/process_exit.h"
#include "console/prompt.h"
#include "util/sanitize.h"
#include "console/select_list.h"
#include "scm/issue_check.h"

namespace vorla {
namespace {

[[noreturn]] void bye() {
  io::out() << "Bye\n\n";
  exitProcess(0);
}

std::string repositoryLine(const std::vector<RepoListStruct>& repos) {
  std::string line;
  for (const auto& r : repos) line += r.Nome + ", ";
  return line.size() >= 2 ? line.substr(0, line.size() - 2) : line;
}

const RepoListStruct& chooseRepo(const std::vector<RepoListStruct>& repos) {
  if (repos.size() == 1) return repos.front();
  console::SelectList list;
  list.label = "Choosew repository";
  list.chosenCaption = "Repository:";
  for (const auto& r : repos) list.rows.push_back({r.Nome, r.Nome, r.Repo, {}});
  return repos[console::selectFromList(list)];
}

}  // namespace

void Review(LoginRes loginRes) {
  const std::string login = cleanLogin(loginRes.Login);
  const std::string issue = console::promptText("Issue");
  const std::string featureBranch = CheckIssue(issue, login, loginRes);
  const AffectedRepos affected = showAffectedRepos(loginRes, issue);

  io::out() << "Issue summary: " << util::shownLine(affected.summary) << "\n"
            << "Issue feature branch: " << util::shownLine(featureBranch) << "\n"
            << "Issue assignee: " << util::shownLine(affected.assignee) << "\n"
            << "Affected repositories: " << util::shownLine(repositoryLine(affected.repos)) << "\n\n";
  // Without development details there is nothing to choose from.
  if (affected.repos.empty()) bye();
  (void)chooseRepo(affected.repos);
  exitProcess(9);
}

}  // namespace vorla
