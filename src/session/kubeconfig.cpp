#include <yaml-cpp/yaml.h>

#include "platform/atomic_file.h"
#include "session/cluster_credentials.h"
#include "util/settings.h"

namespace vorla {

namespace session {

std::string kubeconfigText(const std::string& token, const std::string& nameSpace, const std::string& server,
                           const std::string& caData) {
  YAML::Emitter out;
  out << YAML::BeginMap;
  out << YAML::Key << "apiVersion" << YAML::Value << "v1";
  out << YAML::Key << "clusters" << YAML::Value << YAML::BeginSeq << YAML::BeginMap;
  out << YAML::Key << "cluster" << YAML::Value << YAML::BeginMap;
  out << YAML::Key << "certificate-authority-data" << YAML::Value << caData;
  out << YAML::Key << "server" << YAML::Value << server << YAML::EndMap;
  out << YAML::Key << "name" << YAML::Value << "gke-vorla" << YAML::EndMap << YAML::EndSeq;
  out << YAML::Key << "contexts" << YAML::Value << YAML::BeginSeq << YAML::BeginMap;
  out << YAML::Key << "context" << YAML::Value << YAML::BeginMap;
  out << YAML::Key << "cluster" << YAML::Value << "gke-vorla";
  out << YAML::Key << "namespace" << YAML::Value << "dev-" + nameSpace;
  out << YAML::Key << "user" << YAML::Value << "keycloak-user" << YAML::EndMap;
  out << YAML::Key << "name" << YAML::Value << "dev-keycloak" << YAML::EndMap << YAML::EndSeq;
  out << YAML::Key << "current-context" << YAML::Value << "dev-keycloak";
  out << YAML::Key << "kind" << YAML::Value << "Config";
  out << YAML::Key << "users" << YAML::Value << YAML::BeginSeq << YAML::BeginMap;
  out << YAML::Key << "name" << YAML::Value << "keycloak-user";
  out << YAML::Key << "user" << YAML::Value << YAML::BeginMap;
  out << YAML::Key << "token" << YAML::Value << token << YAML::EndMap << YAML::EndMap << YAML::EndSeq;
  out << YAML::EndMap;
  return std::string(out.c_str()) + "\n";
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
