#pragma once
// The workstation commands as the command table calls them, and the check of
// the workstation's tools that the prologue runs before developer, up, down
// and review.
#include <string>
#include <vector>

#include "session/login_res.h"

namespace vorla {

// The missing workstation tools as text; empty when nothing is missing.
std::string CheckExecutable();

void Developer(LoginRes loginres, std::string secret, std::vector<std::string> args);
void Down(LoginRes loginres, std::vector<std::string> args);
void Up(LoginRes loginres, std::string secret, std::vector<std::string> args);

}  // namespace vorla
