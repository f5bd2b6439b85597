// Stand-ins for the functions whose subsystems are not written yet. Delete
// each one when the real function arrives.
#include "cli/implementations.h"

namespace vorla {

void DeploymentLog(LoginRes) {}
void SprintOps(LoginRes, bool) {}
void Httpd() {}

}  // namespace vorla
