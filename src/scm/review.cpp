#include "scm/review.h"

#include "choosers/answered.h"
#include "console/io.h"
#include "console/process_exit.h"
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

const RepoListStruct& chooseRepo(const std::vector<RepoListStruct>& repos, choosers::Answers* answers) {
  if (repos.size() == 1 && !(answers && answers->isGiven(choosers::answer::kRepo))) return repos.front();
  console::SelectList list;
  list.label = "Choosew repository";
  list.chosenCaption = "Repository:";
  for (const auto& r : repos) list.rows.push_back({r.Nome, r.Nome, r.Repo, {}});
  return repos[choosers::answeredRow(list, answers, choosers::answer::kRepo, "repository")];
}

}  // namespace

void Review(LoginRes loginRes, choosers::Answers* answers) {
  const std::string login = cleanLogin(loginRes.Login);
  const std::string issue = choosers::answeredText(answers, choosers::answer::kIssue, "Issue");
  const std::string featureBranch = CheckIssue(issue, login, loginRes);
  const AffectedRepos affected = showAffectedRepos(loginRes, issue);

  io::out() << "Issue summary: " << util::shownLine(affected.summary) << "\n"
            << "Issue feature branch: " << util::shownLine(featureBranch) << "\n"
            << "Issue assignee: " << util::shownLine(affected.assignee) << "\n"
            << "Affected repositories: " << util::shownLine(repositoryLine(affected.repos)) << "\n\n";
  // Without development details there is nothing to choose from.
  if (affected.repos.empty()) bye();
  // Choosing changes nothing: no line to run it again.
  (void)chooseRepo(affected.repos, answers);
  exitProcess(9);
}

}  // namespace vorla
