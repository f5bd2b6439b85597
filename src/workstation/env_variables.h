#pragma once
// The integration environment's variables, which the manifest hands to the
// development container.
#include <map>
#include <string>

#include "pb/qzToolService.pb.h"
#include "session/login_res.h"

namespace vorla::workstation {

// The variables of the last environment whose code is "int" in any case; a
// text value as it is, any other value as its JSON text. A text that is no
// JSON object prints the decoder's message and gives no variables.
std::map<std::string, std::string> envVariablesOf(const pb::getEnvironListReply& reply);

// Asks the devops server for the cluster's environments (cluster and stage
// both `cluster`, the session's first tenant). A failed call ends with status 1.
std::map<std::string, std::string> getEnvVariables(const std::string& cluster, const LoginRes& loginRes);

}  // namespace vorla::workstation
