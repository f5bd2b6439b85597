#pragma once
// Cluster credentials for the development cluster: the identity provider's
// identity token (password grant), the token service's access token (token
// exchange) and the kubeconfig that carries it. Nothing is printed here; every
// secret sent or received is registered for masking, so the error texts never
// hold the password, the client secret or a token.
#include <string>

#include "util/result.h"

namespace vorla {

// The identity token (empty when the reply has none).
util::Result<std::string> GetKeycloakIDToken(const std::string& user, const std::string& pass);
util::Result<std::string> GetGCPAccessToken(const std::string& idToken);
// Error text, empty = ok. Replaces the file whole, owner-only.
std::string WriteKubeconfig(const std::string& token, const std::string& nameSpace,
                            const std::string& kubeconfigPath);

namespace session {
// The kubeconfig document, keys in alphabetical order at every level.
std::string kubeconfigText(const std::string& token, const std::string& nameSpace,
                           const std::string& server, const std::string& caData);
}  // namespace session

}  // namespace vorla
