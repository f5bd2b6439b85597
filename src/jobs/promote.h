#pragma once
// The promote and hotfix commands: build a microservice's containers or
// promote an existing build into a stage, through a queued job.
#include <string>

#include "choosers/answers.h"
#include "choosers/records.h"
#include "session/login_res.h"

namespace vorla::jobs {

// The instance whose builds are listed: cluster, environment, the lower-cased
// team and the instance name (not the microservice), joined by "-".
std::string versionInstance(const Cluster& cluster, const EnviroStruc& env, const std::string& team,
                            const Istanza& micro);

// The pipeline code of an environment that needs no question: "DEP" for qa,
// "BDEP" for int, "" for every stage that is not uat or prod.
std::string fixedPipelineCode(const std::string& codiceEnv);

// The block shown for clusters of profile 2, line breaks included.
std::string masterBuildWarning();

}  // namespace vorla::jobs

namespace vorla {

// Asks cluster, stage, microservice and what to build or promote, and queues
// the job; hotfix builds from a hotfix branch. Ends the process on every path.
// The verbose switch is not used. Each question first looks for its answer
// among answers (null: every question is asked).
void Promote(LoginRes loginres, bool verbose, bool hotfix, choosers::Answers* answers = nullptr);

// The same flow for an app: the server's app list, the design question in
// every stage, no further clusters; the job is marked as an app promotion.
// The handler always passes hotfix off.
void PromoteApp(LoginRes loginres, bool verbose, bool hotfix,
                choosers::Answers* answers = nullptr);

}  // namespace vorla
