#pragma once
// The functions the command handlers call. Each lives with its subsystem.
#include <string>
#include <vector>

#include "choosers/answers.h"
#include "choosers/env_status.h"
#include "jobs/merge_to_master.h"
#include "jobs/migrate.h"
#include "jobs/promote.h"
#include "jobs/regeneration.h"
#include "session/login.h"
#include "session/login_res.h"

namespace vorla {

// The missing workstation tools as text; empty when nothing is missing.
std::string CheckExecutable();

void DeploymentLog(LoginRes loginres);
void SprintOps(LoginRes loginres, bool verbose);
// Each question first looks for its answer among answers (null: every question is asked).
void Developer(LoginRes loginres, std::string secret, std::vector<std::string> args,
               choosers::Answers* answers = nullptr);
void Down(LoginRes loginres, std::vector<std::string> args);
void Up(LoginRes loginres, std::string secret, std::vector<std::string> args);
void Review(LoginRes loginres);
void Httpd();

}  // namespace vorla
