#pragma once
// The developer's questions: the action and the components to work on.
#include <string>
#include <vector>

#include "choosers/answers.h"
#include "console/select_list.h"
#include "workstation/records.h"

namespace vorla::workstation {

// The three actions in list order.
const std::vector<ActionDocker>& developerActions();
console::SelectList actionSelectList();
// The chosen action's value; the answer "action" names an action as listed.
std::string ChooseActionOnDocker(choosers::Answers* answers = nullptr);

struct ComponentRow {
  std::string Id;  // position in the microservice as text; "-1" for the stop row
  std::string Docker;
  std::string GitRepo;
};
inline constexpr const char* kStopComponentId = "-1";

// One row per component and the stop row, sorted by Id compared as text.
std::vector<ComponentRow> componentRows(const Microservice& ms);
console::SelectList componentSelectList(const std::vector<ComponentRow>& rows);

// Asks for components until the stop row; the chosen ones, then the stop row.
// Ended input counts as the stop row. The answers "container" name the
// components; when given, the choice ends once each is taken.
std::vector<ComponentRow> chooseMsComponent(const Microservice& ms,
                                            choosers::Answers* answers = nullptr);

}  // namespace vorla::workstation
