#include <yaml-cpp/yaml.h>

#include "platform/atomic_file.h"
#include "session/cluster_credentials.h"
#include "util/yaml_scalar.h"
#include "util/settings.h"

namespace vorla {

namespace session {
namespace {

// Every value the document holds reads back as the same string: one that
// plain YAML would read otherwise (a carriage return in a token, "yes", "0755")
// is written double-quoted, with every character outside ASCII escaped.
struct Text {
  const std::string& value;
};

YAML::Emitter& operator<<(YAML::Emitter& out, const Text& text) {
  if (util::yamlPlainReadsBack(text.value)) return out << text.value;
  return out << YAML::DoubleQuoted << text.value;
}

}  // namespace

std::string kubeconfigText(const std::string& token, const std::string& nameSpace, const std::string& server,
                           const std::string& caData) {
  const std::string contextNamespace = "dev-" + nameSpace;
  YAML::Emitter out;
  out.SetOutputCharset(YAML::EscapeNonAscii);
  out << YAML::BeginMap;
  out << YAML::Key << "apiVersion" << YAML::Value << "v1";
  out << YAML::Key << "clusters" << YAML::Value << YAML::BeginSeq << YAML::BeginMap;
  out << YAML::Key << "cluster" << YAML::Value << YAML::BeginMap;
  out << YAML::Key << "certificate-authority-data" << YAML::Value << Text{caData};
  out << YAML::Key << "server" << YAML::Value << Text{server} << YAML::EndMap;
  out << YAML::Key << "name" << YAML::Value << "gke-vorla" << YAML::EndMap << YAML::EndSeq;
  out << YAML::Key << "contexts" << YAML::Value << YAML::BeginSeq << YAML::BeginMap;
  out << YAML::Key << "context" << YAML::Value << YAML::BeginMap;
  out << YAML::Key << "cluster" << YAML::Value << "gke-vorla";
  out << YAML::Key << "namespace" << YAML::Value << Text{contextNamespace};
  out << YAML::Key << "user" << YAML::Value << "keycloak-user" << YAML::EndMap;
  out << YAML::Key << "name" << YAML::Value << "dev-keycloak" << YAML::EndMap << YAML::EndSeq;
  out << YAML::Key << "current-context" << YAML::Value << "dev-keycloak";
  out << YAML::Key << "kind" << YAML::Value << "Config";
  out << YAML::Key << "users" << YAML::Value << YAML::BeginSeq << YAML::BeginMap;
  out << YAML::Key << "name" << YAML::Value << "keycloak-user";
  out << YAML::Key << "user" << YAML::Value << YAML::BeginMap;
  out << YAML::Key << "token" << YAML::Value << Text{token} << YAML::EndMap << YAML::EndMap << YAML::EndSeq;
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
