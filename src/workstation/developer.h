#pragma once
// The developer command: prepares the workstation for one issue of one
// microservice (issue branches, working copies, manifests, cluster access).
#include <set>
#include <string>
#include <vector>

#include "choosers/answers.h"
#include "choosers/records.h"
#include "session/login_res.h"
#include "workstation/records.h"
#include "workstation/services.h"

namespace vorla::workstation {

// What the questions decided.
struct DeveloperPlan {
  std::string action;        // "continue", "init", "hotfix"
  Istanza instance;
  std::string sprintBranch;  // the source of the issue branches (a tag for a hotfix)
  std::string refreshBranch; // the sprint branch merged into existing working copies
  Microservice ms;
  std::set<std::string> chosen;  // component names
  std::string issueBranch;
  std::string keyFile;
  std::string userLogin;
};

// Each question first looks for its answer among answers (null: every
// question is asked); a given issue that fails its check ends with status 1.
void runDeveloper(LoginRes loginRes, const std::string& secret, const std::vector<std::string>& args,
                  const WorkstationServices& services, choosers::Answers* answers = nullptr);

// The argument form's instance: every list entry of the microservice name.
Istanza getMicroDetail(const std::string& token, const Cluster& cluster, const std::string& swAction,
                       const std::vector<std::string>& args);

// A folder name made of one plain path segment (not empty, ".", "..", no
// separator, no control character: a later listing of the folder would
// drive the terminal).
bool plainSegment(const std::string& name);

// The closing box, two empty lines before and after.
std::string closingBox(const std::string& folder);

// Branches, folders, working copies, manifests and credentials of the plan.
void prepareWorkstation(const DeveloperPlan& plan, const LoginRes& loginRes, const std::string& secret,
                        const WorkstationServices& services);

}  // namespace vorla::workstation
