#pragma once
// The identity provider's token endpoint (password grant) and the security
// token service's token exchange, as the simulator plays them. Both check
// every form field against the data file's "identity" entry:
//   {"clientSecret": "...", "users": {"name": "password"}, "idToken": "...",
//    "audience": "...", "scope": "...", "accessToken": "...",
//    "keycloakReply": {...}, "stsReply": {...}}
// A reply override {"status": N, "body": "text"} answers every request with
// it; {"status": N, "echo": true} answers with the form as received.
#include <httplib.h>

#include "sim_state.h"

namespace sim {

void addIdentityApi(httplib::Server& server, SimState& state);

}  // namespace sim
