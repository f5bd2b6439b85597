#include "platform/atomic_file.h"
#include "session/cluster_credentials.h"
#include "util/yaml_scalar.h"
#include "util/settings.h"

namespace vorla {

namespace session {

// Every value the document holds reads back as the same string: one that
// plain YAML would read otherwise (a carriage return in a token, "yes",
// "0755", U+FFFF, which yaml-cpp's own writer replaces) is written
// double-quoted with escapes. The layout is that of yaml-cpp's block style.
std::string kubeconfigText(const std::string& token, const std::string& nameSpace, const std::string& server,
                           const std::string& caData) {
  using util::yamlScalar;
  return "apiVersion: v1\n"
         "clusters:\n"
         "  - cluster:\n"
         "      certificate-authority-data: " + yamlScalar(caData) + "\n"
         "      server: " + yamlScalar(server) + "\n"
         "    name: gke-vorla\n"
         "contexts:\n"
         "  - context:\n"
         "      cluster: gke-vorla\n"
         "      namespace: " + yamlScalar("dev-" + nameSpace) + "\n"
         "      user: keycloak-user\n"
         "    name: dev-keycloak\n"
         "current-context: dev-keycloak\n"
         "kind: Config\n"
         "users:\n"
         "  - name: keycloak-user\n"
         "    user:\n"
         "      token: " + yamlScalar(token) + "\n";
}

}  // namespace session

std::string WriteKubeconfig(const std::string& token, const std::string& nameSpace,
                            const std::string& kubeconfigPath) {
  const std::string server = settings::devClusterUrl();
  if (server.empty()) return "the setting VORLA_DEV_CLUSTER_URL is not set";
  const std::string caData = settings::devClusterCa();
  if (caData.empty()) return "the setting VORLA_DEV_CLUSTER_CA is not set";
  return platform::writeFileAtomically(kubeconfigPath, session::kubeconfigText(token, nameSpace, server, caData));
}

}  // namespace vorla
