#pragma once
// The current sprint branch and team of a group of microservices.
#include <string>

namespace vorla::choosers {

struct CurrentSprint {
  std::string branch;
  std::string team;
};

// Asks the devops server for the group's current sprint branch. A failed
// call ends like every failed call; a reply without a branch ends with
// "There is no current sprint branch for the group <gruppo>" (status 1).
CurrentSprint getCurrentSprintBranch(const std::string& gruppo, const std::string& token);

}  // namespace vorla::choosers
