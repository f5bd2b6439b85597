/*
 * Carries a platform login through to a kubeconfig on disk: credentials give an identity token,
 * that token is exchanged for an access token, and the access token goes into the file. Every
 * failing service call leaves through endWith, so callers get a result only on success.
 */
#include "workstation/cluster_login.h"

#include <filesystem>

#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"
#include "util/strings.h"
#include "session/environment.h"
#include "session/login.h"
#include "session/secret_dir.h"

namespace vorla::workstation {
namespace {

[[noreturn]] void endWith(const std::string& error) {
  io::out() << util::shownText(error) << "\n";
  exitProcess(1);
}

}  // namespace

std::string kubeconfigPath() { return (std::filesystem::path(programHomeDir()) / "kubeconfig.yaml").string(); }

// A remembered pair counts only when both halves are filled. With a login but no password, the
// pair kept in memory is tried next; failing that, the incomplete pair is returned, so callers can
// receive empty strings.
LoginPassword clusterLoginCredentials(const std::string& secret) {
  const SecretDir remembered = checkSecretDir(secret);
  if (!remembered.login.empty() && !remembered.password.empty()) return {remembered.login, remembered.password};
  if (const auto kept = credentialsKeptInMemory(secret)) return {kept->login, kept->password};
  return {remembered.login, remembered.password};
}

ClusterTokens clusterTokens(const WorkstationServices& services, const std::string& secret) {
  const LoginPassword credentials = clusterLoginCredentials(secret);
  const auto idToken = services.keycloakIdToken(credentials.login, credentials.password);
  if (!idToken.ok()) endWith(idToken.error());
  const auto accessToken = services.gcpAccessToken(idToken.value());
  if (!accessToken.ok()) endWith(accessToken.error());
  return {idToken.value(), accessToken.value()};
}

void writeKubeconfigOrEnd(const WorkstationServices& services, const std::string& accessToken,
                          const std::string& team) {
  // The result is an error text, empty on success. A team "Alpha" is written as "alpha".
  const std::string error = services.writeKubeconfig(accessToken, util::lowerAscii(team), kubeconfigPath());
  if (!error.empty()) endWith(error);
}

}  // namespace vorla::workstation
