/*
 * Builds the rows for the action and container questions and turns the chosen row numbers back
 * into values. The container question repeats over a shrinking row list until the stop row is
 * chosen, the given answers are used up or input ends.
 */
#include "workstation/components.h"

#include <algorithm>

#include "choosers/answered.h"
#include "console/io.h"

namespace vorla::workstation {

// Row order matters: actionSelectList lists these in the same order, and ChooseActionOnDocker uses
// the chosen row number as an index here, so row 1 gives "init".
const std::vector<ActionDocker>& developerActions() {
  static const std::vector<ActionDocker> actions{
      {"Continue job", "continue", "Continue to work the issue"},
      {"Init job", "init", "Drop and create git repos and local directories"},
      {"Hotfix", "hotfix", "Start and work on a hotfix"}};
  return actions;
}

console::SelectList actionSelectList() {
  console::SelectList list;
  list.label = "Choose Action for Docker";
  list.chosenCaption = "Action Docker:";
  list.detailsTitle = "Action Docker";
  for (const auto& a : developerActions())
    list.rows.push_back({a.Name, a.Name, a.Name, {{"Name:", a.Name}, {"Description:", a.Description}}});
  return list;
}

std::string ChooseActionOnDocker(choosers::Answers* answers) {
  return developerActions()[choosers::answeredRow(actionSelectList(), answers,
                                                  choosers::answer::kAction, "action")]
      .Value;
}

std::vector<ComponentRow> componentRows(const Microservice& ms) {
  std::vector<ComponentRow> rows;
  for (size_t i = 0; i < ms.Pods.size(); ++i)
    rows.push_back({std::to_string(i), ms.Pods[i].Docker, ms.Pods[i].GitRepo});
  rows.push_back({kStopComponentId, " --- Stop choosing containers --- ", ""});
  // Ids compare as text, not as numbers: "-1" comes first because '-' sorts before the digits, and
  // eleven pods give "-1", "0", "1", "10", "2".
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
  return rows;
}

console::SelectList componentSelectList(const std::vector<ComponentRow>& rows) {
  console::SelectList list;
  list.label = "Choose Container";
  list.chosenCaption = "Docker:";
  list.pageSize = 8;
  list.searchable = true;
  for (const auto& r : rows) list.rows.push_back({r.Docker, r.Docker, r.Docker, {}});
  return list;
}

std::vector<ComponentRow> chooseMsComponent(const Microservice& ms, choosers::Answers* answers) {
  namespace answer = choosers::answer;
  std::vector<ComponentRow> rows = componentRows(ms);
  std::vector<ComponentRow> chosen;
  while (true) {
    if (answers && answers->everyGivenTaken(answer::kContainer)) break;
    // The stop row sorts first ("-1"); a name never matches it.
    const size_t index = choosers::answeredRow(componentSelectList(rows), answers, answer::kContainer,
                                               "container", 1);
    // Ended input is tested first, so the row returned then is not taken as a choice.
    if (io::inputEnded() || rows[index].Id == kStopComponentId) break;
    chosen.push_back(rows[index]);
    // A container can be picked once. From stop, a, b, c, picking index 2 leaves stop, a, c; the
    // stop row is never erased, so the list never runs empty.
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
  }
  // Each way out of the loop ends here, so the result always closes with the stop row, even when
  // nothing was picked.
  chosen.push_back({kStopComponentId, " --- Stop choosing containers --- ", ""});
  return chosen;
}

}  // namespace vorla::workstation
