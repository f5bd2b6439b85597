#pragma once
// The sprintOperations command: starts the job that creates the team's new
// sprint branch on the devops server and shows its log block by block.
#include <grpcpp/grpcpp.h>

#include "choosers/answers.h"
#include "session/login_res.h"

namespace vorla {

// Returns after the end of the job's log; failures end the process. The
// confirmation answered by name is not asked.
void SprintOps(LoginRes loginres, bool verbose, choosers::Answers* answers = nullptr);

}  // namespace vorla

namespace vorla::devops_ops {

// Whether a stream that failed before any reply never reached the server
// (the library reports nothing when a stream starts): the connection is not
// up. A status the server sent counts as a failed receive.
bool streamNeverOpened(const grpc::Status& status, bool anyReply);

}  // namespace vorla::devops_ops
