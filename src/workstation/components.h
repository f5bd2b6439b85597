#pragma once
// The developer's questions: the action and the components to work on.
#include <string>
#include <vector>

#include "console/select_list.h"
#include "workstation/records.h"

namespace vorla::workstation {

// The three actions in list order.
const std::vector<ActionDocker>& developerActions();
console::SelectList actionSelectList();
// The chosen action's value.
std::string ChooseActionOnDocker();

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
// Ended input counts as the stop row.
std::vector<ComponentRow> chooseMsComponent(const Microservice& ms);

}  // namespace vorla::workstation
