// Stand-ins for the functions whose subsystems are not written yet. Delete
// each one when the real function arrives.
#include "cli/implementations.h"

namespace vorla {

std::string CheckExecutable() { return ""; }

void DeploymentLog(LoginRes) {}
void SprintOps(LoginRes, bool) {}
void Developer(LoginRes, std::string, std::vector<std::string>) {}
void Down(LoginRes, std::vector<std::string>) {}
void Up(LoginRes, std::string, std::vector<std::string>) {}
void Httpd() {}

}  // namespace vorla
