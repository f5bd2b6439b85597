#pragma once
// The workstation commands as the command table calls them, and the check of
// the workstation's tools that the prologue runs before developer, up, down
// and review.
#include <string>
#include <vector>

#include "choosers/answers.h"
#include "session/login_res.h"

namespace vorla {

// The missing workstation tools as text; empty when nothing is missing.
std::string CheckExecutable();

// Each question first looks for its answer among answers (null: every question is asked).
void Developer(LoginRes loginres, std::string secret, std::vector<std::string> args,
               choosers::Answers* answers = nullptr);
void Down(LoginRes loginres, std::vector<std::string> args);
void Up(LoginRes loginres, std::string secret, std::vector<std::string> args);

}  // namespace vorla
