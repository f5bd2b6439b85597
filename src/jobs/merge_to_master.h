#pragma once
// The merge to master command: merges the sprint branch of the build a
// microservice has in QA into master, through a queued job.
#include <string>
#include <vector>

#include "choosers/answers.h"
#include "jobs/qa_build.h"
#include "session/login_res.h"

namespace vorla::jobs {

// The QA build of the microservice: the rows of the devops server's QA tags
// and the containers of the last row whose tag could be read. A failed call
// prints its text twice and leaves both empty; a tag that cannot be read
// prints why and leaves the containers as they were.
struct QaBuild {
  std::vector<QaDetail> rows;
  std::vector<DeployDetail> containers;
};
QaBuild readQaBuild(const std::string& microservice, const std::string& tenant,
                    const std::string& cluster);

}  // namespace vorla::jobs

namespace vorla {

// Asks the microservice, shows its QA build and queues the merge to master of
// its sprint branch. Ends the process on every path.
void MergeToMaster(LoginRes loginres, choosers::Answers* answers = nullptr);

}  // namespace vorla
