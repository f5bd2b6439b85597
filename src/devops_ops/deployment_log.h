#pragma once
// The deploymentLog command: follows the live log of one docker of a deployed
// microservice, as if the user were on the pod.
#include <string>
#include <vector>

#include "choosers/records.h"
#include "session/login_res.h"

namespace vorla {

// Returns only when the server ends the log stream; every other way ends the process.
void DeploymentLog(LoginRes loginres);

}  // namespace vorla

namespace vorla::devops_ops {

// Asks for dockers until the stop row; a docker chosen twice is kept once
// ("Item already choosed").
std::vector<Docker> chooseDockers(const LoginRes& session, const std::string& microservice);

}  // namespace vorla::devops_ops
