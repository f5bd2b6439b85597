#pragma once
// Questions and lookups the job commands share while they prepare a job: the
// team and sprint branch of the microservice, the containers to build and the
// pipeline to run.
#include <string>
#include <vector>

#include "choosers/answers.h"
#include "choosers/records.h"
#include "session/login_res.h"

namespace vorla::jobs {

// The sprint branch to build from. When the microservice belongs to another
// group than the user's, the branch and the team come from that group's
// current sprint, and session.Team is replaced by that team for the rest of
// the command; otherwise the session's own sprint branch and team apply.
std::string teamAndSprintBranch(LoginRes& session, const Istanza& micro);

// Asks dockers of the microservice until the stop row is chosen. A docker
// chosen twice prints "Item already choosed"; the stop row with nothing
// chosen yet prints "There are no containers chosen" and asks again when
// requireOne is set, and ends the loop otherwise. Every container has DoBuild
// set; the list keeps the order of choosing. The answers "container" name
// the dockers; when given, the loop ends once each is taken.
std::vector<Docker> chooseContainers(const LoginRes& session, const std::string& microservice,
                                     bool requireOne, choosers::Answers* answers = nullptr);

// Lists the pipelines of the session's group for the environment's build
// switch and returns the chosen one's code. A failed call prints its text
// twice and leaves the list empty; an empty list ends with status 1. The
// answer "pipeline" names a pipeline's description.
std::string GetPipelinesList(const LoginRes& session, const EnviroStruc& env,
                             choosers::Answers* answers = nullptr);

}  // namespace vorla::jobs
