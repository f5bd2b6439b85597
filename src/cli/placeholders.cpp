// Stand-ins for the functions whose subsystems are not written yet. Delete
// each one when the real function arrives.
#include "cli/implementations.h"

namespace vorla {

void ConfigMapRegen(LoginRes, bool) {}
void DeploymentLog(LoginRes) {}
void MergeToMaster(LoginRes) {}
void MetadataRegen(LoginRes, bool) {}
void VirtualServiceRegen(LoginRes, bool) {}
void Migrate(LoginRes, bool, bool) {}
void PromoteApp(LoginRes, bool, bool) {}
void SprintOps(LoginRes, bool) {}
void Httpd() {}

}  // namespace vorla
