/*
 * Looks each setting up in the process environment at the moment it is asked for and falls back to
 * a compiled-in default. Nothing is cached, so a variable set later in the run shows in the next
 * call. The client secret takes one extra step, being handed to the masking code before any caller
 * gets it.
 */
#include "util/settings.h"

#include <cstdlib>

#include "util/sanitize.h"

namespace vorla::settings {
namespace {

using util::maskInShownText;

// A variable that is set but empty counts as unset: VORLA_STS_URL="" still gives the default
// address, so a default cannot be switched off by emptying it. The result is a copy because a
// later change of the environment may invalidate the pointer from getenv.
std::string fromEnv(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : std::string(fallback);
}

}  // namespace

std::string defaultApiHost() { return fromEnv("VORLA_API_HOST", "https://api.quarnel.cloud"); }
std::string identityProviderUrl() { return fromEnv("VORLA_IDP_URL", "https://auth.quarnel.cloud"); }
std::string identityProviderClientSecret() {
  std::string secret = fromEnv("VORLA_IDP_CLIENT_SECRET", "");
  maskInShownText(secret);
  return secret;
}
std::string tokenServiceUrl() { return fromEnv("VORLA_STS_URL", "https://sts.googleapis.com"); }
std::string telegramApiUrl() { return fromEnv("VORLA_TELEGRAM_API", "https://api.telegram.org"); }
std::string toolDownloadUrl() {
  return fromEnv("VORLA_TOOL_DOWNLOAD_URL", "https://downloads.quarnel.cloud/tools");
}
std::string onboardingGuideUrl() {
  return fromEnv("VORLA_ONBOARDING_URL", "https://docs.quarnel.cloud/onboarding");
}
std::string caBundle() { return fromEnv("VORLA_CA_BUNDLE", ""); }
std::string downloadDir() { return fromEnv("VORLA_DOWNLOAD_DIR", "/download/prod"); }

}  // namespace vorla::settings

namespace vorla::settings {

std::string tokenServiceAudience() {
  return fromEnv("VORLA_STS_AUDIENCE",
                 "//iam.googleapis.com/locations/global/workforcePools/keycloak-pool/providers/keycloak");
}
std::string tokenServiceScope() {
  return fromEnv("VORLA_STS_SCOPE", "https://www.googleapis.com/auth/cloud-platform");
}
std::string devClusterUrl() { return fromEnv("VORLA_DEV_CLUSTER_URL", ""); }
std::string devClusterCa() { return fromEnv("VORLA_DEV_CLUSTER_CA", ""); }

}  // namespace vorla::settings

namespace vorla::settings {

std::string trackerUrl() { return fromEnv("VORLA_TRACKER_URL", ""); }
std::string gitApiUrl() { return fromEnv("VORLA_GIT_API_URL", ""); }
std::string gitSshHost() { return fromEnv("VORLA_GIT_SSH_HOST", ""); }

}  // namespace vorla::settings
