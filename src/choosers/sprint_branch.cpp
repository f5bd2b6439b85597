/*
 * Asks the server for a group's current sprint branch and returns it with the team. A returned
 * record has a non-empty branch, since the other cases end the process.
 */
#include "choosers/sprint_branch.h"

#include "choosers/lookup_failure.h"
#include "devops/grpc_client.h"

namespace vorla::choosers {

CurrentSprint getCurrentSprintBranch(const std::string& gruppo, const std::string& token) {
  pb::getCurrentSprintBranchRequest request;
  request.set_gruppo(gruppo);
  request.set_token(token);
  pb::getCurrentSprintBranchReply reply;
  checkCall(devops::call(&pb::qzToolService::Stub::CurrentSprintBranch, request, reply));
  if (!reply.has_currentsprintbranchms() || reply.currentsprintbranchms().branch().empty())
    endOnMissing("There is no current sprint branch for the group " + gruppo);
  // The team is not checked and may be empty.
  return {reply.currentsprintbranchms().branch(), reply.team()};
}

}  // namespace vorla::choosers
