/*
 * Copies the given fields into a fresh session record and leaves its other members at their
 * defaults.
 */
#include "support/signed_in_session.h"

namespace vorla::test {

LoginRes signedInSession(const SessionFields& fields) {
  LoginRes s;
  s.Token = fields.token;
  s.Team = fields.team;
  s.Gruppo = fields.group;
  s.Stage = fields.stage;
  s.Login = fields.login;
  s.Email = fields.email;
  s.Tenants = fields.tenants;
  return s;
}

}  // namespace vorla::test
