#pragma once
// The functions the command handlers call. Each lives with its subsystem.
#include <string>
#include <vector>

#include "choosers/env_status.h"
#include "jobs/promote.h"
#include "session/login.h"
#include "session/login_res.h"

namespace vorla {

// The missing workstation tools as text; empty when nothing is missing.
std::string CheckExecutable();

void ConfigMapRegen(LoginRes loginres, bool verbose);
void DeploymentLog(LoginRes loginres);
void MergeToMaster(LoginRes loginres);
void MetadataRegen(LoginRes loginres, bool verbose);
void VirtualServiceRegen(LoginRes loginres, bool verbose);
void Migrate(LoginRes loginres, bool verbose, bool hotfix);
void PromoteApp(LoginRes loginres, bool verbose, bool hotfix);
void SprintOps(LoginRes loginres, bool verbose);
void Developer(LoginRes loginres, std::string secret, std::vector<std::string> args);
void Down(LoginRes loginres, std::vector<std::string> args);
void Up(LoginRes loginres, std::string secret, std::vector<std::string> args);
void Review(LoginRes loginres);
void Httpd();

}  // namespace vorla
