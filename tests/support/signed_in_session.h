#pragma once
// The session record of a signed-in user, the one place tests make one: the
// token "sess-token" the simulator and the loopback servers expect (unless a
// test names another), plus the team, group, stage, identity and tenants a
// test names. Fields a test needs beyond these it sets on the returned record.
#include <string>
#include <vector>

#include "session/login_res.h"

namespace vorla::test {

struct SessionFields {
  std::string token = "sess-token";
  std::string team = "";
  std::string group = "";  // the session's Gruppo
  std::string stage = "STAGE1";
  std::string login = "";
  std::string email = "";
  std::vector<Tenant> tenants = {{"T07", "1", "Tenant seven"}};
};

LoginRes signedInSession(const SessionFields& fields = {});

}  // namespace vorla::test
