#pragma once
// The steps that turn the user's platform login into cluster credentials,
// shared by the developer and up commands. Each failure prints its text and
// ends with status 1.
#include <string>

#include "session/login_res.h"
#include "workstation/services.h"

namespace vorla::workstation {

// <program home>/kubeconfig.yaml
std::string kubeconfigPath();

// The remembered login and password for the secret name, or those typed at
// this run's login when no credential store could keep them.
struct LoginPassword {
  std::string login;
  std::string password;
};
LoginPassword clusterLoginCredentials(const std::string& secret);

// The identity token, then the access token for it.
struct ClusterTokens {
  std::string idToken;
  std::string accessToken;
};
ClusterTokens clusterTokens(const WorkstationServices& services, const std::string& secret);

// Writes the kubeconfig for the namespace (the lower-case team).
void writeKubeconfigOrEnd(const WorkstationServices& services, const std::string& accessToken,
                          const std::string& team);

}  // namespace vorla::workstation
