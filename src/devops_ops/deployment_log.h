#pragma once
// The deploymentLog command: follows the live log of one docker of a deployed
// microservice, as if the user were on the pod.
#include <string>
#include <vector>

#include "choosers/answers.h"
#include "choosers/records.h"
#include "session/login_res.h"

namespace vorla {

// Returns only when the server ends the log stream; every other way ends the
// process. Questions answered by name are not asked.
void DeploymentLog(LoginRes loginres, choosers::Answers* answers = nullptr);

}  // namespace vorla

namespace vorla::devops_ops {

// Asks for dockers until the stop row; a docker chosen twice is kept once
// ("Item already choosed"). The containers given by name are taken in turn,
// then the stop row.
std::vector<Docker> chooseDockers(const LoginRes& session, const std::string& microservice,
                                  choosers::Answers* answers = nullptr);

}  // namespace vorla::devops_ops
