#pragma once
// The login against the devops server: credentials (remembered, typed or a
// token), the Login call, the client version check and the tenant choice.
#include <optional>
#include <string>
#include <vector>

#include "platform/credential_store.h"
#include "session/login_res.h"

namespace pb {
class getLoginReply;
}

namespace vorla {

// The tenant choice answered by name: the description the tenant list shows,
// given before the login, and the one the login took.
struct TenantAnswer {
  std::optional<std::string> given;  // none: the list is asked when it has several tenants
  std::string taken;                 // the chosen tenant's description; empty: no choice was made
  std::string unrepeatable;          // a chosen description another tenant shows too: why no name repeats it
};

// Logs the user in and returns the session record; on a refused login
// (Err other than "0") the record holds only Err and Desc. With an answer
// given, the tenant it names is taken (a name that no tenant of the account
// shows ends the process with status 1) and nothing is asked.
LoginRes DoLogin(const std::string& secret, const std::string& token,
                 const std::string& qzToolVers, bool canary, const Tenant& tenant,
                 TenantAnswer* answer = nullptr);

// The credentials typed at this run's login that no credential store could
// keep (memory only); nullopt when none were typed for the secret name.
std::optional<platform::Credentials> credentialsKeptInMemory(const std::string& secret);

// The tenant list "Choose a Tenant"; index of the chosen entry.
size_t chooseTenant(const std::vector<Tenant>& tenants);
// The tenant the answer names (a list of several prints its chosen line), or
// the one chosen from the list; the answer records its description.
size_t answeredTenant(const std::vector<Tenant>& tenants, TenantAnswer& answer);

// Warns and ends the process (status 0) when the server expects another client
// version; unattended runs with a token are not checked.
void ceckQzToolVersion(const LoginRes& loginRes, const std::string& Token, const std::string& qzToolVers);

// The session record from a successful reply (tenants in reply order).
LoginRes loginResFromReply(const pb::getLoginReply& reply);
// Master tenants first in reply order, then the others by code.
std::vector<Tenant> orderTenants(std::vector<Tenant> tenants);

}  // namespace vorla
