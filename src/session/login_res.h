#pragma once
// The session record: what every command knows about the logged-in user.
#include <cstdint>
#include <string>
#include <vector>

namespace vorla {

struct SprintBranch {
  std::string CurrentBranch;
  std::string Tipo;
  std::string Data;
};

struct Tenant {
  std::string Tenant;       // the tenant's code
  std::string Master;       // "1" marks a master tenant
  std::string Descrizione;  // shown in the tenant list
};

// Filled by the login from the devops server's reply; passed by value to the
// commands. The credentials in it live in memory only.
struct LoginRes {
  std::string Err;
  std::string Desc;
  std::string Token;
  std::string Login;
  int64_t MarketDec = 0;
  std::string Team;
  std::string Stage;
  std::string Nome;
  std::string Email;
  SprintBranch CurrentSprintBranchMs;
  SprintBranch CurrentSprintBranchMono;
  std::string Profile;
  std::string Version;
  std::string Gruppo;
  std::string ClusterDomain;
  std::string GkeProjectID;
  std::string NetworkRegion;
  std::string Environment;
  std::string RefappCustomerID;
  std::string TelegramKey;
  std::string TelegramID;
  std::string CoreApiVersion;
  std::string CoreApiPort;
  std::string CoreAccessToken;
  std::string AtlassianHost;
  std::string AtlassianUser;
  std::string AtlassianToken;
  std::string ApiHostGit;
  std::string UrlGit;
  std::string UserGit;
  std::string TokenGit;
  std::string WorkspaceGit;
  std::string ProjectGit;
  std::string WorkspaceKey;
  std::string TypeGit;
  std::string CoreGkeProject;
  std::string CoreGkeUrl;
  std::string CoreApiDominio;
  std::vector<Tenant> Tenants;
};

// The login with every "@" and "." removed: the user name in jobs, branches
// and directories.
std::string cleanLogin(const std::string& login);
inline std::string CleanLogin(const std::string& login) { return cleanLogin(login); }

}  // namespace vorla
