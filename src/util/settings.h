#pragma once
// Settings of the program: values the platform fixes per installation. Each has
// an environment variable that overrides it (and so can be set in ~/.vorlasdk/.env);
// a public value is compiled in as the default, a secret never is.
#include <string>

namespace vorla::settings {

// VORLA_API_HOST: the platform's public REST API host, with "https://".
std::string defaultApiHost();
// VORLA_IDP_URL: base address of the identity provider.
std::string identityProviderUrl();
// VORLA_IDP_CLIENT_SECRET: the identity provider client's secret (no default);
// masked in every server text shown once it has been read.
std::string identityProviderClientSecret();
// VORLA_STS_URL: the security token service's base address.
std::string tokenServiceUrl();
// VORLA_TELEGRAM_API: base address of the Telegram Bot API.
std::string telegramApiUrl();
// VORLA_TOOL_DOWNLOAD_URL: where the development-container tool is downloaded from.
std::string toolDownloadUrl();
// VORLA_ONBOARDING_URL: the platform's onboarding guide.
std::string onboardingGuideUrl();
// VORLA_CA_BUNDLE: a PEM file of extra trusted CAs for every HTTPS call; empty
// means the system's trust store.
std::string caBundle();
// VORLA_DOWNLOAD_DIR: the folder whose lin, mac, macarm and win sub-folders hold
// the builds the download server hands out.
std::string downloadDir();

}  // namespace vorla::settings

namespace vorla::settings {

// VORLA_STS_AUDIENCE: the workforce identity pool provider the token service trusts.
std::string tokenServiceAudience();
// VORLA_STS_SCOPE: the scope asked of the token service.
std::string tokenServiceScope();
// VORLA_DEV_CLUSTER_URL: the development cluster's API server (no default).
std::string devClusterUrl();
// VORLA_DEV_CLUSTER_CA: its certificate authority, PEM in base64 (no default).
std::string devClusterCa();

}  // namespace vorla::settings

namespace vorla::settings {

// The issue tracker, the git host's REST API and the git host for SSH clones
// ("host" or "host:port") as the login names them; only the set-up check reads
// them, since it logs nobody in (no default).
// VORLA_TRACKER_URL, VORLA_GIT_API_URL, VORLA_GIT_SSH_HOST.
std::string trackerUrl();
std::string gitApiUrl();
std::string gitSshHost();

}  // namespace vorla::settings
